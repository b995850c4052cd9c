#include "stats/export.h"

#include "log/line_reader.h"
#include "stats/report_csv.h"
#include "stats/report_json.h"

bool export_log(const ScoreFile& file, ExportForm form, void (*out)(std::string_view)) {
  LineReader reader;
  if (!start_reading(reader, file)) return false;
  out(form == ExportForm::csv ? export_csv_start() : EXPORT_JSON_START);
  bool first = true;
  std::string piece;
  for (LineBatch batch; read_batch(reader, batch);) {
    piece.clear();
    for (std::size_t i = 0; i < batch.lines.size(); ++i) {
      const LineFields& f = batch.lines[i];
      if (!is_match(f)) continue;
      const std::int64_t number = batch.first_line + static_cast<std::int64_t>(i);
      if (form == ExportForm::csv) {
        append_export_csv(piece, number, f);
      } else {
        append_export_json(piece, first, number, f);
        first = false;
      }
    }
    out(piece);
  }
  if (read_failed(reader)) return false;
  if (form == ExportForm::json) out(first ? "]\n" : EXPORT_JSON_END);
  return true;
}
