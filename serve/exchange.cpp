/*
 * Builds the answers that routes return, each starting from Response's defaults (status 200, JSON)
 * and setting only what differs. Refusals share one JSON builder, pages and web files set their
 * own content type, and a log change is stored to be run later.
 */
#include "serve/exchange.h"

#include <utility>

#include "forms/report_json.h"
#include "serve/serve_texts.h"
#include "words/texts.h"

// The message and the reason go through append_json_string, which also writes their quotes; the
// text around them holds only keys and braces.
Response refusal(int status, std::string_view message_utf8, const LogStatus& why) {
  std::string body = "{\"error\": ";
  append_json_string(body, message_utf8);
  if (const std::string reason = system_reason(why.system_error); !reason.empty()) {
    body += ", \"reason\": ";
    append_json_string(body, reason);
  }
  body += "}";
  Response response;
  response.status = status;
  response.body = std::move(body);
  return response;
}

Response json_response(std::string body) {
  Response response;
  response.body = std::move(body);
  return response;
}

// Nothing runs here. `change` is called after the route has returned, so it must own what it uses:
// a captured reference to a local of the route would dangle.
Response deferred(std::function<Response(const LockWait& wait)> change) {
  Response response;
  response.change = std::move(change);
  return response;
}

Response page_response(std::string_view body, std::string_view policy) {
  Response response;
  response.content_type = "text/html; charset=utf-8";
  // Response keeps the policy as a view but copies the body, so the policy's text must outlive the
  // response, as the constants in the header do.
  response.policy = policy;
  response.body = body;
  return response;
}

namespace {

Response web_file(std::string_view content_type, std::string_view body) {
  Response response;
  response.content_type = content_type;
  response.body = body;
  return response;
}

}  // namespace

Response script(std::string_view body) { return web_file("text/javascript; charset=utf-8", body); }

Response style(std::string_view body) { return web_file("text/css; charset=utf-8", body); }

Response text_page(int status, std::string_view paragraph) {
  Response page = page_response(
      "<!DOCTYPE html>\n<html lang=\"ja\"><meta charset=\"utf-8\">"
      "<title>matchup</title><p>" +
          std::string(paragraph) + "</p></html>\n",
      WEB_POLICY);
  page.status = status;
  return page;
}

// Takes off every trailing CR and LF, so "a\r\n" and "a\n\n" both give "a". The result points into
// `text` and must not outlive it.
std::string_view without_line_end(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

std::string utf8_line(const TextForms& message) {
  return std::string(without_line_end(message.utf8));
}

Response open_refused(const ScoreFile& file, const LogStatus& why) {
  return refusal(500, utf8_line(file.in_utf16 ? LOG_IN_UTF16 : OPEN_FAILED), why);
}

// 503 rather than 500: the lock is held for now, and the same request may succeed later.
Response lock_busy() { return refusal(503, LOCK_BUSY); }
