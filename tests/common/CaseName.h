// Names for the cases of a parameterised table, made from words its rows
// already carry, so that CTest's list and a failure name a case in words.
#pragma once
#include <string>
#include <string_view>

namespace qztest {

// The letters and digits of text in words joined by '_'; the marks that tell
// cases apart are spelled (a minus sign before a number, ".", "/"), the other
// characters only separate. Empty text is "empty".
template <class Char>
std::string caseName(std::basic_string_view<Char> text) {
  auto isAlnum = [](Char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  std::string name;
  bool separated = false;
  auto add = [&](const std::string& word) {
    if (!name.empty() && separated) {
      name += '_';
    }
    name += word;
    separated = false;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const Char c = text[i];
    const bool sign = c == '-' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9' &&
                      (i == 0 || !isAlnum(text[i - 1]));
    if (isAlnum(c)) {
      add(std::string(1, static_cast<char>(c)));
      continue;
    }
    separated = true;
    if (sign || c == '.' || c == '/') {
      add(sign ? "minus" : c == '.' ? "dot" : "slash");
      separated = true;
    }
  }
  return name.empty() ? "empty" : name;
}

inline std::string caseName(const char* text) { return caseName(std::string_view(text)); }
inline std::string caseName(const wchar_t* text) { return caseName(std::wstring_view(text)); }

} // namespace qztest
