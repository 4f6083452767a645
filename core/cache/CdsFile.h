#pragma once
// Cache definition files (.cds): a structure's member array in the object
// archive format, little-endian, no header. Reading never leaves a structure
// half-read: it reads into a fresh one and swaps it in only when all is well.

#include <cstdint>
#include <string>
#include <string_view>

#include "cache/CacheDS.h"

namespace sondar {

// The largest definition file read: far beyond any layout a record can hold.
constexpr std::uint64_t kMaxCdsBytes = std::uint64_t{64} << 20;

// The bytes of the file for `structure`.
std::string WriteCds(const CCacheDS& structure);

// Reads the bytes of a file into `structure`. False with `error` set (what is
// wrong and where) and `structure` unchanged when they are not a valid file.
bool ReadCds(std::string_view bytes, CCacheDS& structure, std::string& error);

// The same on files; the error names the file. Saving replaces the file whole
// or leaves it as it was.
bool LoadCdsFile(const std::string& path, CCacheDS& structure, std::string& error);
bool SaveCdsFile(const std::string& path, const CCacheDS& structure, std::string& error);

}  // namespace sondar
