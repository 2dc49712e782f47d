/*
 * Holds the one process-wide hook that is asked about file steps; with an empty hook, every step
 * proceeds.
 */
#include "records/file_steps.h"

#include <utility>

namespace vh {

namespace {

FileStepHook& installedHook() {
    // Built on first use, whatever the order of static initialisation.
    static FileStepHook hook;
    return hook;
}

}  // namespace

void SetFileStepHook(FileStepHook hook) { installedHook() = std::move(hook); }

StepVerdict AskFileStep(FileStep step, const std::filesystem::path& file) {
    const FileStepHook& hook = installedHook();
    return hook ? hook(step, file) : StepVerdict::Proceed;
}

}  // namespace vh
