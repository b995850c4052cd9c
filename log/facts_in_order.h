// The facts file beside the log (log/facts.h) read in order alongside the log, for the export,
// which writes every line's date and rival as it goes: each chunk of the log reads the records
// of its own lines where they lie in the facts file, and checks each against its line's
// fingerprint, so that no line's facts are held beyond its chunk. What it hands out is what
// read_line_dates would give each line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "log/line_reader.h"
#include "log/log_status.h"
#include "log/score_file.h"

/// One line's facts as the facts file holds them, viewed there for the length of a batch.
struct LineFact {
  std::string_view time;   ///< "2026-12-25T16:45:03+09:00"; empty for a line no record dates
  std::string_view rival;  ///< the rival's name as written; empty when none
};

/// Where read_in_order_with_facts hands its lines: as OrderedConsumer (log/read_in_order.h),
/// each batch with its lines' facts, one for each.
struct OrderedFactsConsumer {
  function_ref<void(std::size_t slot, const LineBatch& batch, std::span<const LineFact> facts)>
      take;
  function_ref<bool(std::size_t slot)> deliver;
  function_ref<void(std::size_t slot)> drop;
};

struct FactsOverview;

/// The facts file beside the log, open and looked over (facts_in_order.cpp's own).
struct FactsInOrder {
  FactsInOrder();
  ~FactsInOrder();
  std::unique_ptr<FactsOverview> overview;
};

/// Opens the facts file beside the log and looks over it once, in parts at once, before any of
/// the log is read: whether its records' positions rise from first to last, and where in it the
/// records of each stretch of lines begin. A read failure of the facts file (a link or a folder
/// in its place is refused, as read_facts refuses it); a missing one dates nothing.
LogStatus open_facts_in_order(const ScoreFile& file, FactsInOrder& facts,
                              std::int64_t part_bytes = PART_BYTES);

/// read_in_order of `window`'s lines, each batch with its lines' facts as read_line_dates would
/// give them. While every record is where the program writes it (at its own line, positions
/// rising, its fingerprint that of its line), each chunk's facts are read beside its lines; from
/// the first chunk where that cannot be shown, the rest is read from the facts aligned in full
/// (read_line_dates), as after a hand edit. A read failure of either file as read_in_order and
/// read_line_dates give them.
LogStatus read_in_order_with_facts(const ScoreFile& file, LogWindow window, FactsInOrder& facts,
                                   const OrderedFactsConsumer& consumer,
                                   std::int64_t part_bytes = PART_BYTES);
