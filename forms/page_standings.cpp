/*
 * Appends one labelled span in a single pass over `places`, keeping the order given. Each place is
 * an index handed to both callbacks, so it must be valid for `name` and `tally` alike.
 */
#include "forms/page_standings.h"

#include "forms/svg.h"
#include "forms/tally_text.h"
#include "words/report_words.h"

void append_page_standing(std::string& out, std::string_view kind, std::string_view head,
                          const std::vector<std::size_t>& places,
                          function_ref<std::string_view(std::size_t)> name,
                          function_ref<const Tally&(std::size_t)> tally) {
  out += "<span class=\"";
  out += kind;
  out += "\">";
  out += head;
  out += ": ";
  if (places.empty()) out += TEXT_NONE.utf8;
  for (std::size_t i = 0; i < places.size(); ++i) {
    if (i > 0) out += PAGE_LIST_COMMA;
    // `kind` and `head` are written unescaped, so they must already be fit for markup.
    svg::append_escaped(out, name(places[i]));
    out += ' ';
    out += tally_rate_and_interval(tally(places[i]));
  }
  out += "</span>";
}
