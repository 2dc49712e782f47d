// The vh-history command: lists the kept versions of a game file, keeps one
// with a label, restores one, drops old ones. Exit status 0 done, 1 nothing to
// do, 2 trouble; the listing goes to `out`, every message to `err`.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

#include "records/game_history.h"

namespace vh {

// `now` is the time a version kept by this run is given.
int RunHistoryCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err, KeptTime now);

// When the file `name` (any case) of `dir` was last written; nothing when it
// is not there.
std::optional<KeptTime> ModificationTime(const std::filesystem::path& dir, const std::string& name);

// The time as the listing shows it, in the local time zone: "2026-12-24 03:14".
std::string ListedTime(KeptTime t);

}  // namespace vh
