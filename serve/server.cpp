#include "serve/server.h"

// Boost 1.74's asio uses std::exchange without including <utility> under g++ 12.
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <atomic>
#include <chrono>
#include <list>
#include <map>
#include <memory>

#include "serve/browser.h"
#include "serve/event_routes.h"
#include "serve/lan_address.h"
#include "serve/presses.h"
#include "serve/qr_code.h"
#include "serve/query.h"
#include "serve/routes.h"
#include "serve/secret.h"
#include "serve/serve_texts.h"
#include "serve/text_files.h"

// One thread runs the loop: the routes, the answers and the looks at the log take turns in it,
// so ServeState needs no lock. A change of the log (record, undo) waits for the log's lock, which
// another program may hold for long: it is made on a thread of its own, the writer, one change
// after another in the order they came, and its answer is posted back to the loop, which goes on
// answering reads, sending events and hearing Ctrl-C meanwhile. The writer reads nothing of the
// loop's: a change holds copies of what it needs.
//
// Every operation goes through error codes: nothing a client sends can throw. A connection is
// read with a deadline, its parser bounded by HEADER_LIMIT and BODY_LIMIT; once MOST_CONNECTIONS
// are open, a new one closes the connection stuck longest, waiting for its request or writing to
// a client that does not read, so a crowd of slow clients cannot keep the app from recording.

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Parser = http::request_parser<http::string_body>;

void limit(Parser& parser) {
  parser.header_limit(HEADER_LIMIT);
  parser.body_limit(BODY_LIMIT);
}

std::string_view status_text(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 303:
      return "See Other";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 409:
      return "Conflict";
    case 410:
      return "Gone";
    case 413:
      return "Payload Too Large";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
  }
  return "Error";
}

std::string serialized(const Response& response, bool keep_alive) {
  std::string out = "HTTP/1.1 " + std::to_string(response.status) + " ";
  out += status_text(response.status);
  out += "\r\nContent-Type: " + response.content_type;
  out += "\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff";
  if (!response.location.empty()) out += "\r\nLocation: " + response.location;
  if (!response.cookie.empty()) out += "\r\nSet-Cookie: " + response.cookie;
  if (!response.policy.empty()) {
    out += "\r\nContent-Security-Policy: ";
    out += response.policy;
  }
  if (response.events) {
    // The stream's end is the connection's end.
    out += "\r\nConnection: close\r\n\r\n";
    return out;
  }
  out += "\r\nContent-Length: " + std::to_string(response.body.size());
  out += keep_alive ? "\r\nConnection: keep-alive" : "\r\nConnection: close";
  out += "\r\n\r\n";
  out += response.body;
  return out;
}

// One server-sent event: every line of the document behind "data: ", a blank line after.
std::string event_text(std::string_view document) {
  std::string out;
  while (!document.empty()) {
    const std::size_t lf = document.find('\n');
    out += "data: ";
    out += document.substr(0, lf);
    out += '\n';
    document = lf == std::string_view::npos ? std::string_view() : document.substr(lf + 1);
  }
  out += '\n';
  return out;
}

Request request_of(const http::request<http::string_body>& message) {
  Request request;
  request.method = std::string(message.method_string());
  request.target = std::string(message.target());
  request.host = std::string(message[http::field::host]);
  request.hosts = message.count(http::field::host);
  if (const auto origin = message.find(http::field::origin); origin != message.end()) {
    request.origin = std::string(origin->value());
  }
  if (const auto token = message.find("X-Matchup-Token"); token != message.end()) {
    request.token = std::string(token->value());
  }
  if (const auto key = message.find("Idempotency-Key"); key != message.end()) {
    request.press_key = std::string(key->value());
  }
  if (const auto cookies = message.find(http::field::cookie); cookies != message.end()) {
    request.cookies = std::string(cookies->value());
  }
  request.body = message.body();
  return request;
}

// What a press asks for, to tell the same press sent again from another sent under its key.
std::string asked_change(const Request& request) {
  return std::string(target_path(request.target)) + "\n" + request.body;
}

// The answer to a request the parser refused, by why.
Response parse_refusal(const beast::error_code& error) {
  if (error == http::error::header_limit) return refusal(431, HEADER_TOO_LARGE);
  if (error == http::error::body_limit) return refusal(413, BODY_TOO_LARGE);
  return refusal(400, MALFORMED);
}

struct Server;

struct Connection : std::enable_shared_from_this<Connection> {
  Connection(tcp::socket socket, Server& server, bool lan)
      : stream(std::move(socket)), server(server), lan(lan) {}
  ~Connection();

  beast::tcp_stream stream;
  Server& server;
  /// Came in on the network address of --lan: behind the secret, and told on the console.
  bool lan = false;
  /// The request being answered, as the console is told of it: its method and its path.
  std::string told_method = "-";
  std::string told_path = "-";
  beast::flat_buffer buffer;
  std::optional<Parser> parser;
  std::string output;
  /// Since when it waited for its request, or since its write began: of the connections that
  /// may be closed to make room, the one stuck longest goes first.
  std::chrono::steady_clock::time_point since;
  bool waiting = false;    ///< for a request
  bool answering = false;  ///< writing a response, which a client that does not read holds up
  bool closed = false;
  bool streaming = false;
  EventSelection selection;
  std::string last_event;
  std::string next_event;  ///< queued while a write is out; only the latest state matters
  bool writing = false;
  std::array<char, 64> discard{};

  void read_request();
  void on_request(beast::error_code error);
  void answer(const Response& response, bool keep_alive);
  void start_stream();
  void send_event(const std::string& document);
  void write_next();
  void close();
  /// Waiting for its request, or writing to a client: a change in flight, or an event stream
  /// with everything sent, is never closed to make room.
  bool closable() const { return !closed && (waiting || answering || (streaming && writing)); }
};

struct Server {
  explicit Server(ServeState& state)
      : state(state),
        acceptor(io),
        lan_acceptor(io),
        look_timer(io),
        files_timer(io),
        signals(io) {}

  ServeState& state;
  void (*lan_request)(const LanRequest& request) = nullptr;
  // Before the loop: the handlers the loop still holds when it goes are connections, which
  // leave this list as they go.
  std::list<Connection*> connections;
  std::size_t streams = 0;
  std::string files_dir;
  void (*files_told)(const TextFilesWritten& written) = nullptr;
  bool files_failing = false;
  void (*log_failed)(const std::string& log_path, const FollowResult& look) = nullptr;
  bool files_retrying = false;  ///< files_timer is set
  asio::io_context io;
  tcp::acceptor acceptor;
  tcp::acceptor lan_acceptor;  ///< the network address of --lan; closed without it
  asio::steady_timer look_timer;
  asio::steady_timer files_timer;
  asio::signal_set signals;
  /// Set once the loop has ended: a change still waiting for the lock gives the wait up.
  std::atomic<bool> stopping{false};
  // After the loop, so that it is gone, every change finished or given up, before the loop is.
  asio::thread_pool writer{1};

  void accept(tcp::acceptor& from, bool lan);
  void tell(const Connection& connection, int status);
  bool make_room();
  void look_soon();
  bool look_now();
  void publish_figures();
  TextFilesWritten write_files();
  void make_change(const std::shared_ptr<Connection>& connection, const Request& request,
                   std::function<Response(const LockWait&)> change, bool keep_alive);
  void change_made(const std::shared_ptr<Connection>& connection, const std::string& key,
                   const Response& answer, bool keep_alive);
};

Connection::~Connection() {
  server.connections.remove(this);
  if (streaming) --server.streams;
}

void Connection::close() {
  closed = true;
  waiting = answering = false;
  beast::error_code ignored;
  stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
  stream.socket().close(ignored);
}

void Connection::read_request() {
  parser.emplace();
  limit(*parser);
  waiting = true;
  since = std::chrono::steady_clock::now();
  stream.expires_after(std::chrono::seconds(REQUEST_SECONDS));
  http::async_read(stream, buffer, *parser,
                   [self = shared_from_this()](beast::error_code error, std::size_t) {
                     self->on_request(error);
                   });
}

void Connection::on_request(beast::error_code error) {
  waiting = false;
  if (error == http::error::end_of_stream || error == beast::error::timeout ||
      error == asio::error::operation_aborted || error == asio::error::connection_reset ||
      error == asio::error::eof || error == asio::error::bad_descriptor) {
    return close();
  }
  if (error) return answer(parse_refusal(error), false);
  const http::request<http::string_body>& message = parser->get();
  Request request = request_of(message);
  request.from_lan = lan;
  // The path alone: the query may hold the secret, which the console never shows.
  told_method = request.method;
  told_path = std::string(target_path(request.target));
  Response response = route_request(server.state, request);
  if (response.change) {
    return server.make_change(shared_from_this(), request, std::move(response.change),
                              message.keep_alive());
  }
  if (response.changed) {
    // A new session changes no byte of the log, and still every figure of the session.
    server.look_now();
    server.publish_figures();
  }
  if (response.events) {
    if (server.streams >= MOST_STREAMS) return answer(refusal(503, TOO_MANY_STREAMS), false);
    selection = *response.events;
    streaming = true;
    ++server.streams;
    output = serialized(response, false);
    server.tell(*this, response.status);
    last_event = response.body;
    output += event_text(response.body);
    return start_stream();
  }
  answer(response, message.keep_alive());
}

void Connection::answer(const Response& response, bool keep_alive) {
  if (closed) return;
  server.tell(*this, response.status);
  told_method = told_path = "-";
  output = serialized(response, keep_alive);
  answering = true;
  since = std::chrono::steady_clock::now();
  stream.expires_after(std::chrono::seconds(REQUEST_SECONDS));
  asio::async_write(stream, asio::buffer(output),
                    [self = shared_from_this(), keep_alive](beast::error_code error, std::size_t) {
                      self->answering = false;
                      if (error || !keep_alive) return self->close();
                      self->read_request();
                    });
}

void Connection::start_stream() {
  writing = true;
  since = std::chrono::steady_clock::now();
  write_next();
  // The client says nothing more on a stream; a read ends only when it goes away.
  stream.socket().async_read_some(
      asio::buffer(discard),
      [self = shared_from_this()](beast::error_code, std::size_t) { self->close(); });
}

// Through the stream, so that a client that stops taking events meets the deadline and goes.
void Connection::write_next() {
  stream.expires_after(std::chrono::seconds(REQUEST_SECONDS));
  asio::async_write(stream, asio::buffer(output),
                    [self = shared_from_this()](beast::error_code error, std::size_t) {
                      if (error) return self->close();
                      if (self->next_event.empty()) {
                        self->writing = false;
                        self->stream.expires_never();
                        return;
                      }
                      self->output = std::exchange(self->next_event, {});
                      self->write_next();
                    });
}

void Connection::send_event(const std::string& document) {
  if (document == last_event) return;
  last_event = document;
  if (writing) {
    next_event = event_text(document);
    return;
  }
  writing = true;
  since = std::chrono::steady_clock::now();
  output = event_text(document);
  write_next();
}

// False when none may be closed: every one holds a change in flight or a stream that reads.
bool Server::make_room() {
  std::size_t open = 0;
  Connection* oldest = nullptr;
  for (Connection* c : connections) {
    if (c->closed) continue;
    ++open;
    if (c->closable() && (!oldest || c->since < oldest->since)) oldest = c;
  }
  if (open < MOST_CONNECTIONS) return true;
  if (!oldest) return false;
  // It leaves the list once its handlers have run; until then it counts as closed.
  oldest->close();
  return true;
}

// The same press sent again (a double click, a retry) is answered as the first, and changes
// nothing; a fresh one is made by the writer, with its deadline counted from now.
void Server::make_change(const std::shared_ptr<Connection>& connection, const Request& request,
                         std::function<Response(const LockWait&)> change, bool keep_alive) {
  std::string key;
  if (request.press_key) {
    key = *request.press_key;
    Press* press = nullptr;
    switch (look_up_press(state.presses, key, asked_change(request), press)) {
      case PressSeen::answered:
        return connection->answer(*press->answer, keep_alive);
      case PressSeen::in_flight:
        press->waiting.push_back([connection, keep_alive](const Response& answer) {
          connection->answer(answer, keep_alive);
        });
        return;
      case PressSeen::other_request:
        return connection->answer(refusal(409, PRESS_KEY_REUSED), keep_alive);
      case PressSeen::fresh:
        break;
    }
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(LOCK_SECONDS);
  asio::post(writer, [this, connection, key, keep_alive, change = std::move(change), deadline] {
    // Ctrl-C came while this one waited its turn: given up before it took the lock.
    Response answer = stopping ? refusal(503, LOCK_BUSY) : change(LockWait{deadline, &stopping});
    asio::post(io, [this, connection, key, keep_alive, answer = std::move(answer)] {
      change_made(connection, key, answer, keep_alive);
    });
  });
}

void Server::change_made(const std::shared_ptr<Connection>& connection, const std::string& key,
                         const Response& answer, bool keep_alive) {
  if (answer.changed) {
    look_now();
    publish_figures();
  }
  PressWaiters waiting;
  if (!key.empty()) waiting = press_done(state.presses, key, answer);
  connection->answer(answer, keep_alive);
  for (const auto& answer_too : waiting) answer_too(answer);
}

// Every answer to the network, so that the player sees who is using the server from elsewhere.
void Server::tell(const Connection& connection, int status) {
  if (!connection.lan || !lan_request) return;
  beast::error_code error;
  const tcp::endpoint remote = connection.stream.socket().remote_endpoint(error);
  lan_request({error ? std::string("?") : remote.address().to_string(error), connection.told_method,
               connection.told_path, status});
}

void Server::accept(tcp::acceptor& from, bool lan) {
  from.async_accept([this, &from, lan](beast::error_code error, tcp::socket socket) {
    if (error == asio::error::operation_aborted) return;
    if (!error) {
      const bool room = make_room();
      auto connection = std::make_shared<Connection>(std::move(socket), *this, lan);
      connections.push_back(connection.get());
      if (!room) {
        connection->answer(refusal(503, TOO_MANY_CONNECTIONS), false);
      } else {
        connection->read_request();
      }
    }
    accept(from, lan);
  });
}

// A failure of the files is told once, and the files tried again on a timer of their own,
// without a change of the log, until they are written: a full disk or a reader holding one open
// on Windows passes, and the files must not stay stale until the next match.
TextFilesWritten Server::write_files() {
  const TextFilesWritten written = write_text_files(files_dir, state.log_path, state.live,
                                                    state.dated.session.figures[ROSTER_SIZE].total,
                                                    unfinished_line(state.follower));
  if (written.ok() == files_failing) {  // a spell of failures begins or ends
    files_failing = !written.ok();
    if (files_told)
      files_told(written.ok() ? TextFilesWritten{TextFilesFault::none, LOG_OK, files_dir}
                              : written);
  }
  if (files_failing && !files_retrying) {
    files_retrying = true;
    files_timer.expires_after(std::chrono::milliseconds(FILES_RETRY_MILLISECONDS));
    files_timer.async_wait([this](beast::error_code error) {
      files_retrying = false;
      // While the log cannot be read, the files keep the last figures that were the log's.
      if (!error && files_failing && state.last_look.status) write_files();
    });
  }
  return written;
}

void Server::publish_figures() {
  // While the log cannot be read, the files keep the last figures that were the log's.
  if (!files_dir.empty() && state.last_look.status) write_files();
  std::map<std::string, std::string> documents;  // one report per selection, however many watch
  for (Connection* c : connections) {
    if (!c->streaming) continue;
    auto [at, fresh] = documents.try_emplace(event_key(c->selection));
    if (fresh) at->second = event_report(state, c->selection);
    c->send_event(at->second);
  }
}

// Takes in what changed in the log, and counts the windows chosen by date again when the log,
// the facts beside it or the day moved; true when the figures, or whether they can be shown,
// moved.
bool take_in_changes(ServeState& state,
                     void (*log_failed)(const std::string&, const FollowResult&)) {
  const bool was_failing = !state.last_look.status;
  state.last_look = follow_live_figures(state.live, state.follower);
  const bool failing = !state.last_look.status;
  if (failing && !was_failing && log_failed) log_failed(state.log_path, state.last_look);
  const bool log_moved = state.last_look.change != LogChange::none;
  bool dates_moved = false;
  if (!failing) {
    dates_moved =
        follow_dated_windows(state.dated, state.log_path, state.live, state.follower,
                             state.last_look.change, std::time(nullptr)) != DatedLook::unchanged;
  }
  return log_moved || dates_moved || failing != was_failing;
}

bool Server::look_now() { return take_in_changes(state, log_failed); }

void Server::look_soon() {
  look_timer.expires_after(std::chrono::milliseconds(LOOK_MILLISECONDS));
  look_timer.async_wait([this](beast::error_code error) {
    if (error) return;
    if (look_now()) publish_figures();
    look_soon();
  });
}

bool listen(tcp::acceptor& acceptor, const asio::ip::address_v4& address, unsigned short port) {
  beast::error_code error;
  const tcp::endpoint endpoint(address, port);
  acceptor.open(endpoint.protocol(), error);
#ifndef _WIN32
  // A restart finds its port again at once; on Windows the same option would let another
  // program take the port over, so there it stays off.
  if (!error) acceptor.set_option(tcp::acceptor::reuse_address(true), error);
#endif
  if (!error) acceptor.bind(endpoint, error);
  if (!error) acceptor.listen(asio::socket_base::max_listen_connections, error);
  return !error;
}

// The network address --lan listens on: the one given, or the first the system lists that a
// user would mean (lan_address.h), the others said so that another can be chosen.
std::optional<ServeEnd> lan_address(const ServeOptions& options, LanReady& ready) {
  if (!options.lan_address.empty()) {
    if (!dotted_ipv4(options.lan_address)) return ServeEnd::bad_lan_address;
    ready.address = options.lan_address;
    return std::nullopt;
  }
  const std::vector<InterfaceAddress> all = interface_addresses();
  std::vector<InterfaceAddress> candidates = lan_candidates(all);
  if (candidates.empty()) return ServeEnd::no_lan_address;
  ready.address = candidates.front().address;
  ready.interface_name = candidates.front().interface_name;
  ready.chosen = true;
  ready.others.assign(candidates.begin() + 1, candidates.end());
  return std::nullopt;
}

}  // namespace

ServeEnded serve_log(const ServeOptions& options, void (*ready)(std::string_view address)) {
  ServeState state;
  state.log_path = options.log_path;
  state.log_name = options.log_name;
  state.files_name = options.files_name;
  const KeptToken kept = keep_token(options.new_token);
  if (!kept.secret) return {ServeEnd::no_secret, LOG_OK};
  state.secret = *kept.secret;
  if (kept.kept != TokenKept::reused && options.token_told) options.token_told(kept);
  state.last_look = start_live_figures(state.live, state.follower, options.log_path,
                                       {.doubt_window = options.follow_doubt});
  // A log in UTF-16 may be saved again as it should be while the server waits; any other
  // failure at the start is the player's to mend first.
  if (!state.last_look.status && !state.last_look.in_utf16) {
    return {ServeEnd::unreadable, state.last_look.status};
  }
  if (!state.last_look.status && options.log_failed) {
    options.log_failed(options.log_path, state.last_look);
  }
  if (state.last_look.status) {
    follow_dated_windows(state.dated, state.log_path, state.live, state.follower,
                         LogChange::replaced, std::time(nullptr));
  }
  Server server(state);
  server.files_dir = options.files_dir;
  server.files_told = options.files_told;
  server.log_failed = options.log_failed;
  if (!server.files_dir.empty()) {
    if (const auto on_log = text_file_on_log(server.files_dir, options.log_path)) {
      if (server.files_told) server.files_told({TextFilesFault::on_log, LOG_OK, *on_log});
      return {ServeEnd::files_on_log, LOG_OK};
    }
    // A folder that cannot be made, or a name planted where a file goes, is the player's to
    // mend before the files can be of any use; a failing disk is tried again, as later.
    const LogStatus folder = make_folder(server.files_dir.c_str());
    if (!folder) {
      if (server.files_told) {
        server.files_told({TextFilesFault::no_folder, folder, server.files_dir});
      }
      return {ServeEnd::no_files, LOG_OK};
    }
    // A log refused at the start has no figures to write yet.
    if (state.last_look.status && server.write_files().fault == TextFilesFault::not_regular) {
      return {ServeEnd::no_files, LOG_OK};
    }
  }
  LanReady lan;
  if (options.lan) {
    if (const std::optional<ServeEnd> none = lan_address(options, lan)) return {*none, LOG_OK};
  }
  if (!listen(server.acceptor, asio::ip::address_v4::loopback(), options.port)) {
    return {ServeEnd::no_port, LOG_OK};
  }
  beast::error_code error;
  state.port = server.acceptor.local_endpoint(error).port();
  if (error) return {ServeEnd::no_port, LOG_OK};
  if (options.lan) {
    // The same port as the loopback's, which --port 0 chose: one number for the player.
    const asio::ip::address_v4 address = asio::ip::make_address_v4(lan.address, error);
    if (error || !listen(server.lan_acceptor, address, state.port)) {
      return {ServeEnd::no_lan_port, LOG_OK};
    }
    state.lan_host = lan.address;
    server.lan_request = options.lan_request;
  }
  // Ctrl-C is caught before the address is shown: a player who stops the server as soon as it
  // is up, or a script that does, must see it end cleanly rather than be killed.
  server.signals.add(SIGINT, error);
  server.signals.add(SIGTERM, error);
#ifdef SIGBREAK
  server.signals.add(SIGBREAK, error);
#endif
  server.signals.async_wait([&server](beast::error_code, int) { server.io.stop(); });
  const std::string origin = "http://127.0.0.1:" + std::to_string(state.port);
  ready(origin + "/?token=" + state.secret);
  if (options.lan && options.lan_ready) {
    lan.port = state.port;
    lan.url = "http://" + state.lan_host + ":" + std::to_string(state.port) +
              "/phone?token=" + state.secret;
    lan.code = qr_modules(lan.url);
    options.lan_ready(lan);
  }
  if (options.open) {
    if (const std::optional<std::string> code = make_secret()) {
      state.launch = {*code, std::chrono::steady_clock::now() + LAUNCH_SECONDS};
      open_in_browser(origin + "/?launch=" + *code);
    }
  }
  server.accept(server.acceptor, false);
  if (options.lan) server.accept(server.lan_acceptor, true);
  server.look_soon();
  server.io.run();
  // A change waiting for the lock gives up at once; one already writing ends its line first.
  server.stopping = true;
  server.writer.stop();
  server.writer.join();
  return {ServeEnd::stopped, LOG_OK};
}

std::string respond_to_bytes(ServeState& state, std::string_view bytes) {
  Parser parser;
  limit(parser);
  parser.eager(true);
  beast::error_code error;
  std::size_t used = 0;
  // The parser takes nothing of a piece it cannot finish: once it asks for more while holding
  // all there is, the bytes have run out.
  while (!parser.is_done()) {
    const std::size_t taken =
        parser.put(asio::buffer(bytes.data() + used, bytes.size() - used), error);
    used += taken;
    if (error == http::error::need_more) {
      error = {};
      if (taken == 0) break;
    } else if (error || taken == 0) {
      break;
    }
  }
  if (!error && !parser.is_done()) {
    parser.put_eof(error);
    if (!error && !parser.is_done()) return {};
  }
  if (error) return serialized(parse_refusal(error), false);
  const Request request = request_of(parser.get());
  Response response = route_request(state, request);
  if (response.change) {
    // Made here and now, as the command line makes it; the same press again is the first one's.
    Press* press = nullptr;
    const PressSeen seen = request.press_key ? look_up_press(state.presses, *request.press_key,
                                                             asked_change(request), press)
                                             : PressSeen::fresh;
    if (seen == PressSeen::answered) {
      response = *press->answer;
    } else if (seen == PressSeen::other_request) {
      response = refusal(409, PRESS_KEY_REUSED);
    } else {
      response = response.change(LockWait{});
      if (request.press_key) press_done(state.presses, *request.press_key, response);
    }
  }
  if (response.changed) take_in_changes(state, nullptr);
  if (response.events) return serialized(response, false) + event_text(response.body);
  return serialized(response, parser.get().keep_alive());
}
