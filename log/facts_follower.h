// The facts file beside the log followed while it grows, as log/log_follower follows the log: a
// record or a mark appended is handed out alone, any other change (the file cut, edited by hand,
// replaced, removed or refused) asks for the facts to be read whole again (log/line_dates.h).
//
// What it notices: a look opens the file and asks for its identity, size and times, and reads
// nothing while they are as they were. When any moved, the bytes taken in before are hashed
// again and compared with the hash kept of them, so that an edit made along with an append is
// never taken for one; only then are the lines behind them read. A last line without its line
// end (a record being written, or torn) is left for a later look. The file is closed between
// looks, so that it can be replaced on every system while it is followed.
#pragma once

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
  std::unique_ptr<char[]> storage;
  char* block = nullptr;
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
