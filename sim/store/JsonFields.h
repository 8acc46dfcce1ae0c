// Readers for the state files. Most are lenient: a missing or malformed field
// gives the default, so older files and files written by newer tools both load.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace qzsim::jsonf {

// Numbers may be JSON numbers or "0x..." / decimal strings.
uint64_t number(const nlohmann::json& json, const char* key, uint64_t fallback);
bool flag(const nlohmann::json& json, const char* key, bool fallback);
std::string text(const nlohmann::json& json, const char* key, const std::string& fallback);
const nlohmann::json& section(const nlohmann::json& json, const char* key);

// Byte images as rows of 16 hexadecimal pairs ("00 1C C4 ..."), for people.
nlohmann::json bytesToRows(const uint8_t* bytes, size_t size);
// Fills bytes from rows; returns false (and leaves bytes alone) when malformed.
bool rowsToBytes(const nlohmann::json& rows, uint8_t* bytes, size_t size);
// The strict reading, for images that must never be made up: exactly size / 16
// rows of 16 two-digit hexadecimal bytes separated by blanks. Otherwise false,
// bytes left alone and problem naming what is wrong.
bool exactRowsToBytes(const nlohmann::json& rows, uint8_t* bytes, size_t size, std::string& problem);

} // namespace qzsim::jsonf
