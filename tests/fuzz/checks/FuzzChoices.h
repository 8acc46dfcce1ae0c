// The fuzz bytes read as a string of choices, for targets that build a whole
// file from a few bytes: each choice takes the next byte, and when the bytes
// run out every choice is its first (0), so that a short input ends as the
// plainest file of its shape. A few choices may be taken from the back
// instead (pickLast), where one byte should decide whatever the input's
// length.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace qzfuzz {

class FuzzChoices {
public:
  // A view of bytes, which must outlive it.
  explicit FuzzChoices(std::string_view bytes) : m_bytes(bytes) {}

  // One of count (at most 256) choices, 0 to count - 1.
  unsigned pick(unsigned count);
  // Whether the one choice in oneIn was made (never once the bytes ran out).
  bool chance(unsigned oneIn) { return pick(oneIn) == oneIn - 1; }
  // The same, from the back.
  unsigned pickLast(unsigned count);
  bool chanceLast(unsigned oneIn) { return pickLast(oneIn) == oneIn - 1; }
  template <size_t N>
  const char* oneOfLast(const char* const (&texts)[N]) {
    return texts[pickLast(N)];
  }
  // A number of up to `bytes` bytes, least significant first.
  uint64_t number(unsigned bytes);
  // Up to maxLength of the bytes as they come.
  std::string bytes(size_t maxLength);
  // One of the texts given.
  template <size_t N>
  const char* oneOf(const char* const (&texts)[N]) {
    return texts[pick(N)];
  }

private:
  std::string_view m_bytes;
};

// Whether an input is to be read as choices rather than as the file itself:
// its first byte is a control character no text file starts with. The rest
// are the choices.
bool shapedInput(std::string_view input);

// A check of the file built from choices: its problem, if any, with the
// file, which the input (the choices) does not show.
template <class Check>
std::string checkBuilt(const std::string& file, Check check) {
  const std::string problem = check(file);
  return problem.empty() ? problem : "in the file built from the choices\n" + file + "\n" + problem;
}

} // namespace qzfuzz
