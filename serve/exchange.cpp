#include "serve/exchange.h"

#include <utility>

#include "forms/report_json.h"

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
