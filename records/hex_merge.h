// An edit of one hex record made on a copy read earlier, put onto the record
// as the file holds it now: what the editor changed goes in, what it left
// alone stays as it is now, so that a change another program made to other
// fields of the hex in the meantime is kept.
#pragma once

#include <optional>

#include "records/record_layouts.h"

namespace vh {

// `read` is the record the edit started from, `edited` what the player left,
// `current` the record as the file holds it now. The fields are the name, the
// nation with its alliance (they are chosen together), size, capital,
// defences, docks, hidden, each army, and each side's bridge. Nothing when a
// field the edit changed was changed since `read` to another value as well:
// writing either would lose the other.
std::optional<HexRecord> MergeHexEdit(const HexRecord& read, const HexRecord& edited, const HexRecord& current);

}  // namespace vh
