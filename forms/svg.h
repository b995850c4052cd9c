// The SVG the page's drawings are made of, written into a string: numbers with one decimal,
// text escaped for the markup, and the few elements the drawings use. Nothing here knows the
// figures or the words; the drawings (page_chart, page_trend, page_bars, page_days) and the page
// around them (report_html) are built on it.
#pragma once

#include <string>
#include <string_view>

#include "forms/palette.h"

namespace svg {

/// `value` with one decimal, tenths rounded half away from zero: "12.3", "-0.5", "0.0".
void append_number(std::string& out, double value);
std::string number(double value);

/// `text` with &, <, > and " written as entities: safe as an element's text and as an
/// attribute's value, in the drawings as in the HTML around them.
void append_escaped(std::string& out, std::string_view text);

/// A colour as the markup writes it, "#rrggbb".
std::string hex(Rgb colour);

/// A text element at (x, y); `attributes` go inside the tag as they are, `body` is escaped.
void text(std::string& out, double x, double y, std::string_view attributes, std::string_view body);

void rect(std::string& out, double x, double y, double w, double h, std::string_view attributes);

void line(std::string& out, double x1, double y1, double x2, double y2,
          std::string_view attributes);

void circle(std::string& out, double cx, double cy, double r, std::string_view attributes);

/// A tooltip for the element it is the first child of.
void tooltip(std::string& out, std::string_view body);

}  // namespace svg
