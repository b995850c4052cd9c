#include "serve/server.h"

// Boost 1.74's asio uses std::exchange without including <utility> under g++ 12.
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <list>
#include <map>
#include <memory>

#include "serve/browser.h"
#include "serve/routes.h"
#include "serve/secret.h"
#include "serve/serve_texts.h"
#include "serve/text_files.h"

// One thread runs everything: the routes, the record and the looks at the log take turns in the
// loop, so ServeState needs no lock. Every operation goes through error codes: nothing a client
// sends can throw. A connection is read with a deadline, its parser bounded by HEADER_LIMIT and
// BODY_LIMIT; once MOST_CONNECTIONS are open, a new one closes the connection that has waited
// longest for its request, so a crowd of slow clients cannot keep the app from recording.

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
    case 200: return "OK";
    case 303: return "See Other";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
  }
  return "Error";
}

std::string serialized(const Response& response, bool keep_alive) {
  std::string out = "HTTP/1.1 " + std::to_string(response.status) + " ";
  out += status_text(response.status);
  out += "\r\nContent-Type: " + response.content_type;
  out += "\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff";
  if (!response.location.empty()) out += "\r\nLocation: " + response.location;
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
  if (const auto origin = message.find(http::field::origin); origin != message.end()) {
    request.origin = std::string(origin->value());
  }
  if (const auto token = message.find("X-Matchup-Token"); token != message.end()) {
    request.token = std::string(token->value());
  }
  request.body = message.body();
  return request;
}

// The answer to a request the parser refused, by why.
Response parse_refusal(const beast::error_code& error) {
  if (error == http::error::header_limit) return refusal(431, HEADER_TOO_LARGE);
  if (error == http::error::body_limit) return refusal(413, BODY_TOO_LARGE);
  return refusal(400, MALFORMED);
}

struct Server;

struct Connection : std::enable_shared_from_this<Connection> {
  Connection(tcp::socket socket, Server& server) : stream(std::move(socket)), server(server) {}
  ~Connection();

  beast::tcp_stream stream;
  Server& server;
  beast::flat_buffer buffer;
  std::optional<Parser> parser;
  std::string output;
  std::chrono::steady_clock::time_point waiting_since;
  bool waiting = false;  ///< for a request: a connection that may be closed to make room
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
};

struct Server {
  explicit Server(ServeState& state)
      : state(state), acceptor(io), look_timer(io), files_timer(io), signals(io) {}

  ServeState& state;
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
  asio::steady_timer look_timer;
  asio::steady_timer files_timer;
  asio::signal_set signals;

  void accept();
  bool make_room();
  void look_soon();
  bool look_now();
  void changed();
  TextFilesWritten write_files();
};

Connection::~Connection() {
  server.connections.remove(this);
  if (streaming) --server.streams;
}

void Connection::close() {
  beast::error_code ignored;
  stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
  stream.socket().close(ignored);
}

void Connection::read_request() {
  parser.emplace();
  limit(*parser);
  waiting = true;
  waiting_since = std::chrono::steady_clock::now();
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
  Response response = route_request(server.state, request_of(message));
  if (response.changed) {
    // A new session changes no byte of the log, and still every figure of the session.
    server.look_now();
    server.changed();
  }
  if (response.events) {
    if (server.streams >= MOST_STREAMS) return answer(refusal(503, TOO_MANY_STREAMS), false);
    selection = *response.events;
    streaming = true;
    ++server.streams;
    output = serialized(response, false);
    last_event = response.body;
    output += event_text(response.body);
    return start_stream();
  }
  answer(response, message.keep_alive());
}

void Connection::answer(const Response& response, bool keep_alive) {
  output = serialized(response, keep_alive);
  stream.expires_after(std::chrono::seconds(REQUEST_SECONDS));
  asio::async_write(stream, asio::buffer(output),
                    [self = shared_from_this(), keep_alive](beast::error_code error, std::size_t) {
                      if (error || !keep_alive) return self->close();
                      self->read_request();
                    });
}

void Connection::start_stream() {
  writing = true;
  write_next();
  // The client says nothing more on a stream; a read ends only when it goes away.
  stream.socket().async_read_some(asio::buffer(discard),
                                  [self = shared_from_this()](beast::error_code, std::size_t) {
                                    self->close();
                                  });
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
  output = event_text(document);
  write_next();
}

// False when no connection waits for its request: every one holds a stream or a response.
bool Server::make_room() {
  if (connections.size() < MOST_CONNECTIONS) return true;
  Connection* oldest = nullptr;
  for (Connection* c : connections) {
    if (c->waiting && (!oldest || c->waiting_since < oldest->waiting_since)) oldest = c;
  }
  if (!oldest) return false;
  // It leaves the list once its handlers have run; until then it no longer waits.
  oldest->waiting = false;
  oldest->close();
  return true;
}

void Server::accept() {
  acceptor.async_accept([this](beast::error_code error, tcp::socket socket) {
    if (error == asio::error::operation_aborted) return;
    if (!error) {
      const bool room = make_room();
      auto connection = std::make_shared<Connection>(std::move(socket), *this);
      connections.push_back(connection.get());
      if (!room) {
        connection->answer(refusal(503, TOO_MANY_CONNECTIONS), false);
      } else {
        connection->read_request();
      }
    }
    accept();
  });
}

// A failure of the files is told once, and the files tried again on a timer of their own,
// without a change of the log, until they are written: a full disk or a reader holding one open
// on Windows passes, and the files must not stay stale until the next match.
TextFilesWritten Server::write_files() {
  const TextFilesWritten written = write_text_files(files_dir, state.log_path, state.live, unfinished_line(state.follower));
  if (written.ok() == files_failing) {  // a spell of failures begins or ends
    files_failing = !written.ok();
    if (files_told) files_told(written.ok() ? TextFilesWritten{TextFilesFault::none, LOG_OK, files_dir} : written);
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

void Server::changed() {
  // While the log cannot be read, the files keep the last figures that were the log's.
  if (!files_dir.empty() && state.last_look.status) write_files();
  std::map<std::string, std::string> documents;  // one report per selection, however many watch
  for (Connection* c : connections) {
    if (!c->streaming) continue;
    const std::string key = std::string(1, c->selection.own) + ":" +
                            std::to_string(static_cast<int>(c->selection.window.span)) + ":" +
                            std::to_string(c->selection.window.latest);
    auto [at, fresh] = documents.try_emplace(key);
    if (fresh) at->second = event_report(state, c->selection);
    c->send_event(at->second);
  }
}

// Takes in what changed in the log; true when the figures, or whether they can be shown, moved.
bool look(ServeState& state, void (*log_failed)(const std::string&, const FollowResult&)) {
  const bool was_failing = !state.last_look.status;
  state.last_look = follow_live_figures(state.live, state.follower);
  const bool failing = !state.last_look.status;
  if (failing && !was_failing && log_failed) log_failed(state.log_path, state.last_look);
  return state.last_look.change != LogChange::none || failing != was_failing;
}

bool Server::look_now() { return look(state, log_failed); }

void Server::look_soon() {
  look_timer.expires_after(std::chrono::milliseconds(LOOK_MILLISECONDS));
  look_timer.async_wait([this](beast::error_code error) {
    if (error) return;
    if (look_now()) changed();
    look_soon();
  });
}

bool listen(Server& server, unsigned short port) {
  beast::error_code error;
  const tcp::endpoint endpoint(asio::ip::address_v4::loopback(), port);
  server.acceptor.open(endpoint.protocol(), error);
#ifndef _WIN32
  // A restart finds its port again at once; on Windows the same option would let another
  // program take the port over, so there it stays off.
  if (!error) server.acceptor.set_option(tcp::acceptor::reuse_address(true), error);
#endif
  if (!error) server.acceptor.bind(endpoint, error);
  if (!error) server.acceptor.listen(asio::socket_base::max_listen_connections, error);
  return !error;
}

}  // namespace

ServeEnd serve_log(const ServeOptions& options, void (*ready)(std::string_view address)) {
  ServeState state;
  state.log_path = options.log_path;
  state.log_name = options.log_name;
  const std::optional<std::string> secret = make_secret();
  if (!secret) return ServeEnd::no_secret;
  state.secret = *secret;
  state.last_look = start_live_figures(state.live, state.follower, options.log_path);
  // A log in UTF-16 may be saved again as it should be while the server waits; any other
  // failure at the start is the player's to mend first.
  if (!state.last_look.status && !state.last_look.in_utf16) return ServeEnd::unreadable;
  if (!state.last_look.status && options.log_failed) {
    options.log_failed(options.log_path, state.last_look);
  }
  Server server(state);
  server.files_dir = options.files_dir;
  server.files_told = options.files_told;
  server.log_failed = options.log_failed;
  if (!server.files_dir.empty()) {
    if (const auto on_log = text_file_on_log(server.files_dir, options.log_path)) {
      if (server.files_told) server.files_told({TextFilesFault::on_log, LOG_OK, *on_log});
      return ServeEnd::files_on_log;
    }
    // A folder that cannot be made, or a name planted where a file goes, is the player's to
    // mend before the files can be of any use; a failing disk is tried again, as later.
    const LogStatus folder = make_folder(server.files_dir.c_str());
    if (!folder) {
      if (server.files_told) {
        server.files_told({TextFilesFault::no_folder, folder, server.files_dir});
      }
      return ServeEnd::no_files;
    }
    // A log refused at the start has no figures to write yet.
    if (state.last_look.status && server.write_files().fault == TextFilesFault::not_regular) {
      return ServeEnd::no_files;
    }
  }
  if (!listen(server, options.port)) return ServeEnd::no_port;
  beast::error_code error;
  state.port = server.acceptor.local_endpoint(error).port();
  if (error) return ServeEnd::no_port;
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
  if (options.open) {
    if (const std::optional<std::string> code = make_secret()) {
      state.launch = {*code, std::chrono::steady_clock::now() + LAUNCH_SECONDS};
      open_in_browser(origin + "/?launch=" + *code);
    }
  }
  server.accept();
  server.look_soon();
  server.io.run();
  return ServeEnd::stopped;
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
  Response response = route_request(state, request_of(parser.get()));
  if (response.changed) look(state, nullptr);
  if (response.events) return serialized(response, false) + event_text(response.body);
  return serialized(response, parser.get().keep_alive());
}
