#include "forms/svg.h"

#include <array>
#include <charconv>
#include <initializer_list>
#include <utility>

namespace svg {

// A coordinate with one decimal: tenths rounded half away from zero, written as an integer
// with the point put in. printf's "%.1f", and to_chars with a precision, take each number
// through a general decimal conversion, which on the page of a long log cost more than
// everything else the drawing does.
void append_number(std::string& out, double value) {
  const auto tenths = static_cast<long long>(value * 10 + (value < 0 ? -0.5 : 0.5));
  const unsigned long long magnitude = tenths < 0 ? 0ull - static_cast<unsigned long long>(tenths)
                                                  : static_cast<unsigned long long>(tenths);
  char digits[24];
  char* at = digits;
  if (tenths < 0) *at++ = '-';
  at = std::to_chars(at, digits + sizeof digits - 2, magnitude / 10).ptr;
  *at++ = '.';
  *at++ = static_cast<char>('0' + magnitude % 10);
  out.append(digits, at);
}

std::string number(double value) {
  std::string out;
  append_number(out, value);
  return out;
}

void append_escaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
}

std::string hex(Rgb colour) {
  const std::array<char, 7> text = hex_of(colour);
  return std::string(text.begin(), text.end());
}

namespace {

// What every element starts with: `<tag`, its coordinates as numbers, then the attributes as
// they are, left open for its end.
void start_element(std::string& out, std::string_view tag,
                   std::initializer_list<std::pair<std::string_view, double>> coordinates,
                   std::string_view attributes) {
  out += '<';
  out += tag;
  for (const auto& [name, value] : coordinates) {
    out += ' ';
    out += name;
    out += "=\"";
    append_number(out, value);
    out += '"';
  }
  out += ' ';
  out += attributes;
}

}  // namespace

void text(std::string& out, double x, double y, std::string_view attributes,
          std::string_view body) {
  start_element(out, "text", {{"x", x}, {"y", y}}, attributes);
  out += '>';
  append_escaped(out, body);
  out += "</text>\n";
}

void rect(std::string& out, double x, double y, double w, double h, std::string_view attributes) {
  start_element(out, "rect", {{"x", x}, {"y", y}, {"width", w}, {"height", h}}, attributes);
  out += "/>\n";
}

void line(std::string& out, double x1, double y1, double x2, double y2,
          std::string_view attributes) {
  start_element(out, "line", {{"x1", x1}, {"y1", y1}, {"x2", x2}, {"y2", y2}}, attributes);
  out += "/>\n";
}

void circle(std::string& out, double cx, double cy, double r, std::string_view attributes) {
  start_element(out, "circle", {{"cx", cx}, {"cy", cy}, {"r", r}}, attributes);
  out += "/>\n";
}

void tooltip(std::string& out, std::string_view body) {
  out += "<title>";
  append_escaped(out, body);
  out += "</title>\n";
}

}  // namespace svg
