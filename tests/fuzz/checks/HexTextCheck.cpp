/*
 * Checks the hex readers on the input's wide text. parseHexText is checked at three maximums
 * against referenceHex. parseHexWord is checked against a bare reading of the text after
 * withoutCBlanks, and against parseHexText. Every text parseHexText accepts must also read the
 * same through crtWcstoul. The first problem found is returned, so each later check runs only when
 * the earlier ones pass.
 */
#include "HexTextCheck.h"

#include <optional>

#include "FuzzInput.h"
#include "HexText.h"
#include "HexWord.h"
#include "ReferenceText.h"
#include "qz/crtnumbers.h"

namespace qzfuzz {

namespace {

// Placed in the output before a read, so a reader that writes a value while refusing shows.
constexpr uint32_t kUntouched = 0xA5A5A5A5u;

std::string describe(const std::string& reader, const std::wstring& text, std::optional<uint32_t> expected,
                     bool accepted, uint32_t value) {
  return reader + " of '" + narrow(text) + "' gives " + (accepted ? hexNumber(value) : "a refusal") + ", expected " +
         (expected ? hexNumber(*expected) : "a refusal");
}

std::string checkLibraryHex(const std::wstring& text, uint32_t maximum) {
  uint32_t value = kUntouched;
  const bool accepted = parseHexText(text, maximum, &value);
  const std::optional<uint32_t> expected = referenceHex(text, maximum);
  // There are three failures: the accept and refuse decisions differ, the number differs, or a
  // refusal still wrote a value.
  if (accepted != expected.has_value() || (accepted && value != *expected) || (!accepted && value != kUntouched)) {
    return describe("parseHexText (maximum " + hexNumber(maximum) + ")", text, expected, accepted, value);
  }
  return {};
}

std::string checkNetviseWord(const std::wstring& text) {
  uint32_t value = kUntouched;
  const bool accepted = parseHexWord(text, value);
  // The bare reading of the text after withoutCBlanks, with 0xFFFF as its maximum.
  const std::optional<uint32_t> expected = referenceBareHex(withoutCBlanks(text), 0xFFFF);
  if (accepted != expected.has_value() || (accepted && value != *expected) || (!accepted && value != kUntouched)) {
    return describe("parseHexWord", text, expected, accepted, value);
  }
  // Its shape is a part of the library reader's: the two read one number.
  uint32_t fuseforgeValue = 0;
  // When parseHexWord accepts, parseHexText with the same 0xFFFF maximum must accept as well, and
  // give the same value.
  if (accepted && (!parseHexText(text, 0xFFFF, &fuseforgeValue) || fuseforgeValue != value)) {
    return "parseHexWord accepts '" + narrow(text) + "' as " + hexNumber(value) + ", parseHexText does not";
  }
  return {};
}

// Every text the library reader accepts is one wcstoul reads whole, to the same number.
std::string checkCrtReading(const std::wstring& text) {
  uint32_t value = 0;
  // Only accepted texts are compared; for a refused text the check makes no claim.
  if (!parseHexText(text, 0xFFFFFFFFu, &value)) {
    return {};
  }
  // Read in base 16 and compared with the value parseHexText gave.
  const uint32_t crt = qz::crtWcstoul(text, 16);
  if (crt != value) {
    return "crtWcstoul(base 16) of '" + narrow(text) + "' gives " + hexNumber(crt) + ", parseHexText " +
           hexNumber(value);
  }
  return {};
}

} // namespace

std::string checkHexText(std::string_view input) {
  const std::wstring text = wideText(input);
  // The same text is read at 32-, 16- and 8-bit maximums, so a bound applied wrongly at any width
  // shows.
  for (const uint32_t maximum : {0xFFFFFFFFu, 0xFFFFu, 0xFFu}) {
    if (std::string problem = checkLibraryHex(text, maximum); !problem.empty()) {
      return problem;
    }
  }
  if (std::string problem = checkNetviseWord(text); !problem.empty()) {
    return problem;
  }
  return checkCrtReading(text);
}

} // namespace qzfuzz
