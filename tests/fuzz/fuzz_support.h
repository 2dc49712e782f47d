// Shared pieces of the fuzz harnesses: a scratch game directory that is
// emptied before every input, and data files built from the bundled world
// with fuzzed changes.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "surface/scripted_host.h"

namespace vh::fuzz {

// A directory of this process, emptied on every call.
const std::filesystem::path& FreshDirectory();

// A bundled data file, read once.
const std::vector<std::uint8_t>& Bundled(const std::string& name);

// `base` with fuzzed word changes, sometimes cut short or left out (then the
// result is empty and `present` false).
std::vector<std::uint8_t> MutatedFile(FuzzedDataProvider& in, const std::vector<std::uint8_t>& base, bool& present);

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// Input steps from the rest of the data; at most `maxSteps`.
std::vector<ScriptStep> FuzzedScript(FuzzedDataProvider& in, std::size_t maxSteps);

}  // namespace vh::fuzz
