// Shared pieces of the fuzz harnesses: a scratch game directory that is
// emptied before every input, data files built from the bundled world with
// fuzzed changes, and faults injected into the file layer.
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

// `name` as it is, or in capitals, or in small letters: files from systems
// that ignored case. A name without letters is taken as it is.
std::string CaseVariant(FuzzedDataProvider& in, const std::string& name);

// `bytes`, sometimes with up to 600 bytes more at the end.
std::vector<std::uint8_t> Grown(FuzzedDataProvider& in, std::vector<std::uint8_t> bytes);

// The bundled file `bundledName` with fuzzed changes (MutatedFile), grown or
// not, written as `asName` in a fuzzed case (CaseVariant); nothing when it is
// left out.
void WriteMutatedBundled(FuzzedDataProvider& in, const std::filesystem::path& dir, const std::string& bundledName,
                         const std::string& asName);

// Up to three game files of either scenario, numbered 1 to 12, from the base
// files with fuzzed changes, some cut short or grown. Their names, in order.
std::vector<std::string> WriteGameFiles(FuzzedDataProvider& in, const std::filesystem::path& dir);

// Makes the file layer fail some of its later steps, as a full disk or an I/O
// error would: none, one chosen write, every n-th step, or every rename.
// Lasts until ClearFileFaults.
void InjectFileFaults(FuzzedDataProvider& in);
void ClearFileFaults();

// Input steps from the rest of the data; at most `maxSteps`.
std::vector<ScriptStep> FuzzedScript(FuzzedDataProvider& in, std::size_t maxSteps);

}  // namespace vh::fuzz
