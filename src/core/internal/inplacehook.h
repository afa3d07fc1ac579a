#pragma once

#include <functional>

namespace internal {

// The steps of a save written into the file itself (SaveMode::AsideOrInPlace), in order;
// Restore runs only after a failed Write or Sync.
enum class InPlaceStep {
    ReadOld, // the old bytes, kept to be put back
    Write,   // the new bytes from the start, a shorter text padded with blanks
    Sync,    // the written bytes to the disk
    Cut,     // to the new length, synced
    Restore, // the old bytes and length back, synced
};

enum class InPlaceAction {
    Run,
    Fail, // the step fails as an I/O error would
    Stop, // the save ends before the step as a kill would: nothing after it runs
};

// A process-wide seam for tests, asked before each step; an empty hook runs every step.
using InPlaceHook = std::function<InPlaceAction(InPlaceStep)>;
void setInPlaceHook(InPlaceHook hook);

} // namespace internal
