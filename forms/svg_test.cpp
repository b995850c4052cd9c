// The page's SVG, byte by byte: numbers, escaping and the elements.
#include "forms/svg.h"

#include <gtest/gtest.h>

namespace {

// PrintTo lets a failing case show the expected text instead of the raw bytes of the struct.
struct NumberCase {
  double value;
  const char* written;
  friend void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.written; }
};

class SvgNumber : public testing::TestWithParam<NumberCase> {};

TEST_P(SvgNumber, HasOneDecimalRoundedHalfAwayFromZero) {
  // Starting from "x=" shows that the number is appended and what was there is kept.
  std::string out = "x=";
  svg::append_number(out, GetParam().value);
  EXPECT_EQ(out, std::string("x=") + GetParam().written);
  EXPECT_EQ(svg::number(GetParam().value), GetParam().written);
}

// The halves go away from zero: 0.25 becomes 2.5 tenths, plus 0.5 is 3, hence "0.3". For -0.04 the
// sum is -0.9, which truncates to 0 and so loses its sign.
INSTANTIATE_TEST_SUITE_P(Values, SvgNumber,
                         testing::Values(NumberCase{0, "0.0"}, NumberCase{886, "886.0"},
                                         NumberCase{0.25, "0.3"}, NumberCase{-0.25, "-0.3"},
                                         NumberCase{1.24, "1.2"}, NumberCase{-1.26, "-1.3"},
                                         NumberCase{-0.04, "0.0"},  // rounds to nothing, so no sign
                                         NumberCase{-5, "-5.0"},
                                         NumberCase{123456789.25, "123456789.3"}));

TEST(Svg, EscapesWhatTheMarkupReadsAndLeavesTheRest) {
  std::string out;
  // The apostrophe stays as it is, so an attribute holding escaped text must be quoted with double
  // quotes.
  svg::append_escaped(out, "a<b> & \"c\" 'd' 霊夢");
  EXPECT_EQ(out, "a&lt;b&gt; &amp; &quot;c&quot; 'd' 霊夢");
}

TEST(Svg, WritesEachElementOnALineOfItsOwn) {
  std::string out;
  // The attributes keep their own quotes because they are copied unescaped, while the bodies of
  // the text and the tooltip are escaped. 2.25 and 10.05 also check the rounding inside an
  // element.
  svg::rect(out, 1, 2.25, 3, 4.5, "fill=\"#ffffff\"");
  svg::line(out, 0, -1, 10.05, 2, "stroke=\"#e4e4e4\"");
  svg::text(out, 52, 30, "font-size=\"11\"", "5-3 <62.50%>");
  svg::tooltip(out, "a & b");
  EXPECT_EQ(out,
            "<rect x=\"1.0\" y=\"2.3\" width=\"3.0\" height=\"4.5\" fill=\"#ffffff\"/>\n"
            "<line x1=\"0.0\" y1=\"-1.0\" x2=\"10.1\" y2=\"2.0\" stroke=\"#e4e4e4\"/>\n"
            "<text x=\"52.0\" y=\"30.0\" font-size=\"11\">5-3 &lt;62.50%&gt;</text>\n"
            "<title>a &amp; b</title>\n");
  EXPECT_EQ(svg::hex(LOSS_RGB), "#b35806");
}

}  // namespace
