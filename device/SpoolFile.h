// The rear-side spool: a file in the temporary folder written while the front
// page is read and read back for the rear page.
#pragma once

#include <cstdint>
#include <string>

namespace kestrel {

constexpr const char* kRearSpoolName = "RearRaw.raw";

std::string RearSpoolPath();
// Creates or empties the file.
bool TruncateFile(const std::string& path);
// Opens or creates the file and appends the data.
bool AppendToFile(const uint8_t* data, uint32_t length, const std::string& path);
// Up to `length` bytes at `offset`; returns the bytes read.
uint32_t ReadFromFile(uint8_t* data, uint32_t length, uint64_t offset, const std::string& path);

}  // namespace kestrel
