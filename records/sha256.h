// SHA-256 (FIPS 180-4) of a run of bytes: the checksum the directory's
// database keeps beside every kept version, so that damage of the same size
// is found and never restored.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace vh {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest Sha256(std::span<const std::uint8_t> bytes);

// The digest as 64 lower-case hexadecimal digits.
std::string Sha256Text(const Sha256Digest& digest);

}  // namespace vh
