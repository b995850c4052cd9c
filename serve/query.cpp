/*
 * Splits request targets and Cookie headers by hand, as views into the caller's text. The query
 * readers share one walk: cut at "&", then at the first "=", then decode, so an escaped "&" or "="
 * stays inside its name or value. Malformed flags are only ever set here, never cleared, so one
 * flag can gather the result of several calls and must start false.
 */
#include "serve/query.h"

namespace {

// The digit's value, or -1 for any other character, which decoded turns into a refusal.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// %XX and "+" for a space, as forms and URLSearchParams write them.
std::optional<std::string> decoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] != '%') {
      out += text[i];
    } else {
      // Both digits must be there: "%4" has size 2, so at i = 0 the test 2 >= 2 refuses it.
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = hex_digit(text[i + 1]);
      const int low = hex_digit(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      // One escape is one byte: "%C3" gives 12 * 16 + 3 = 195. A character of several bytes comes
      // from several escapes, and the result is not checked as UTF-8.
      out += static_cast<char>(high * 16 + low);
      i += 2;
    }
  }
  return out;
}

}  // namespace

// Without a "?" find gives npos, and substr then takes the whole target.
std::string_view target_path(std::string_view target) { return target.substr(0, target.find('?')); }

std::optional<std::string> query_value(std::string_view target, std::string_view key,
                                       bool& malformed) {
  const std::size_t question = target.find('?');
  if (question == std::string_view::npos) return std::nullopt;
  std::string_view query = target.substr(question + 1);
  std::optional<std::string> found;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    const std::size_t equals = pair.find('=');
    // Every name is decoded until the walk ends, so a bad one refuses the query even when it is
    // not the key asked for. A bad value under another key goes unnoticed.
    const std::optional<std::string> name = decoded(pair.substr(0, equals));
    if (!name) {
      malformed = true;
      return std::nullopt;
    }
    if (*name != key) continue;
    // A key without "=" has an empty value, which differs from an absent key.
    const std::optional<std::string> value =
        decoded(equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1));
    if (!value || found) {
      malformed = true;
      return std::nullopt;
    }
    // The walk goes on after a find, to catch the key given twice.
    found = value;
  }
  return found;
}

std::vector<std::string> query_keys(std::string_view target, bool& malformed) {
  std::vector<std::string> keys;
  const std::size_t question = target.find('?');
  if (question == std::string_view::npos) return keys;
  std::string_view query = target.substr(question + 1);
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    const std::optional<std::string> name = decoded(pair.substr(0, pair.find('=')));
    // The keys read before the bad one are still returned, so the flag has to be checked.
    if (!name) {
      malformed = true;
      return keys;
    }
    // Skips the nothing between two "&"; a pair such as "=x" still counts, with an empty key.
    if (!pair.empty()) keys.push_back(*name);
  }
  return keys;
}

std::string without_query_key(std::string_view target, std::string_view key) {
  const std::size_t question = target.find('?');
  if (question == std::string_view::npos) return std::string(target);
  std::string out(target.substr(0, question));
  std::string_view query = target.substr(question + 1);
  char joint = '?';
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    const std::optional<std::string> name = decoded(pair.substr(0, pair.find('=')));
    // A name that cannot be decoded is kept as sent. Removing "k" from "/a?k=1&b=2&k=3" leaves
    // "/a?b=2".
    if (pair.empty() || (name && *name == key)) continue;
    out += joint;
    out += pair;
    joint = '&';
  }
  return out;
}

std::optional<std::string> cookie_value(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    const std::size_t semicolon = header.find(';');
    std::string_view pair = header.substr(0, semicolon);
    header =
        semicolon == std::string_view::npos ? std::string_view() : header.substr(semicolon + 1);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    const std::size_t equals = pair.find('=');
    // The first cookie of that name wins, its value undecoded and whole even where it holds
    // another "=".
    if (equals != std::string_view::npos && pair.substr(0, equals) == name) {
      return std::string(pair.substr(equals + 1));
    }
  }
  return std::nullopt;
}
