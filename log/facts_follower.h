// The facts file beside the log followed while it grows, as log/log_follower follows the log: a
// record or a mark appended is handed out alone, any other change (the file cut, edited by hand,
// replaced, removed or refused) asks for the facts to be read whole again (log/line_dates.h).
//
// What it notices: a look opens the file and asks for its identity, size and times, and reads
// nothing while they are as they were. Another file at the path (the program writes the file
// whole only to a new one renamed over it), or one shorter than the bytes taken in, is a restart
// without a read. In a file that grew, the bytes taken in are checked where a change made with
// the append would show, so that the look costs what was appended and a few blocks however long
// the file: the program itself only ever cuts the last line (an undo, a mark taken back) before
// an append, which changes the last block; a file copied over this one in place differs in its
// first. Those blocks are hashed again and compared with the hash kept of them. A file whose
// times moved but that did not grow was written some other way: all that was taken in is hashed
// again. Only then are the lines behind them read. An edit in place between the first and the
// last blocks made together with an append goes unseen until the facts are next read whole. A
// last line without its line end (a record being written, or torn) is left for a later look. The
// file is closed between looks, so that it can be replaced on every system while it is followed.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "base/function_ref.h"
#include "log/content_hash.h"
#include "log/facts.h"
#include "log/file.h"

struct FactsFollower {
  std::string path;
  bool present = false;  ///< a file was there when last looked at
  FileState seen;        ///< its state then
  ContentHash taken;     ///< of the bytes taken in, from the file's start to a line end
  /// `taken` as it stood at the end of the first block, and at the last two block boundaries
  /// passed: what a look after an append hashes again starts from these.
  ContentHash front;
  ContentHash older;
  ContentHash newer;
  std::unique_ptr<char[]> storage;
  char* block = nullptr;
  /// Every byte read is counted here when set: lets a test show what a look costs.
  std::atomic<std::int64_t>* bytes_read = nullptr;
};

enum class FactsChange {
  none,      ///< nothing new
  appended,  ///< whole lines after those taken in, each handed out
  restart,   ///< anything else, or the file could not be read: read the facts whole again
};

/// Follows the facts file beside the log at `log_path` from what it holds now, which the caller
/// reads whole after this: a record appended meanwhile comes again at the first look, for the
/// caller to find that it holds it already. Restart when the file cannot be read.
FactsChange start_following_facts(FactsFollower& follower, const std::string& log_path);

/// Looks at the facts file once: after an append, every whole line behind those taken in goes to
/// `take` in file order, until take gives false (then restart, and the lines after it are not
/// taken in).
FactsChange follow_facts(FactsFollower& follower, function_ref<bool(const FactLine&)> take);
