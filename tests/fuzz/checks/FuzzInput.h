// What a fuzz input stands for: the bytes libFuzzer (or a corpus file) gives,
// read as the text or the lines a user or a file would supply.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qzfuzz {

// UTF-8 as wide text; a byte that starts no valid sequence stands for the
// character of its own value, so that every input is some text.
std::wstring wideText(std::string_view bytes);

// The input cut at each line end ('\n'), the last part after the last one;
// at most `limit` parts, the last holding the rest.
std::vector<std::string_view> lines(std::string_view bytes, size_t limit = SIZE_MAX);

// Wide text as UTF-8, for messages.
std::string narrow(const std::wstring& text);

// "0x...." for messages.
std::string hexNumber(uint64_t value);

} // namespace qzfuzz
