// A seam for tests and fuzzing in the file layer: a hook that is asked before
// every write of data (one RecordFile::Write or AtomicFileWriter::Write),
// before every flush to disk and before every rename into place. It can let
// the step go ahead, make it fail as a full disk or an I/O error would, or end
// the process there, which is how a kill at an exact moment is staged. A hook
// that notes the flushes can tell what a power cut at any step would have
// kept: only what was flushed before it.
#pragma once

#include <filesystem>
#include <functional>

namespace vh {

enum class FileStep {
    Write,   // data about to be written to `file` (a record file or a temporary file)
    Rename,  // a finished temporary file about to be renamed to `file`
    Sync,    // `file` (a file's data, or a directory's entries) about to be flushed to disk
};

enum class StepVerdict { Proceed, Fail };

using FileStepHook = std::function<StepVerdict(FileStep step, const std::filesystem::path& file)>;

// Installs `hook` for every later step of this process (an empty function
// removes it). Not for use while another thread writes files.
void SetFileStepHook(FileStepHook hook);

// What the hook says about a step; Proceed when none is installed.
StepVerdict AskFileStep(FileStep step, const std::filesystem::path& file);

}  // namespace vh
