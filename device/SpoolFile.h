// The rear-side spool: a file in the temporary folder written while the front
// page is read and read back for the rear page; and the other files the
// models keep in the temporary folder.
#pragma once

#include <cstdint>
#include <string>

namespace kestrel {

constexpr const char* kRearSpoolName = "RearRaw.raw";

std::string RearSpoolPath();
// The temporary folder (GetTempPath: TMP, else TEMP), without its trailing
// backslash; names given as "\\name" are appended to it as they stand.
std::string TempFolder();
// `folder` ("\\name") below the temporary folder, created when missing.
std::string TempSubfolder(const char* folder);
// Creates or empties the file.
bool TruncateFile(const std::string& path);
// Opens or creates the file and appends the data.
bool AppendToFile(const uint8_t* data, uint32_t length, const std::string& path);
// Up to `length` bytes at `offset`; returns the bytes read.
uint32_t ReadFromFile(uint8_t* data, uint32_t length, uint64_t offset, const std::string& path);

}  // namespace kestrel
