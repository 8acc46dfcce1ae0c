/*
 * Runs Fuseforge's parseIndexText and qz::crtWcstoul in base 10 on the same wide text and compares
 * both with readings worked out here. expectedIndex accepts the text only if, once C blanks are
 * trimmed, it is nothing but decimal digits worth at most 32 bits. A refused text must leave the
 * output at its preset value. crtWcstoul must match referenceWcstoul and must give the same number
 * for every text the parser accepts. The check returns an empty string when all hold, or else a
 * message for the first mismatch.
 */
#include "IndexTextCheck.h"

#include <optional>

#include "FuzzInput.h"
#include "ReferenceText.h"
#include "ValueText.h"
#include "qz/crtnumbers.h"

namespace qzfuzz {

namespace {

// Preset into the parser's output, so a refusal that still wrote something shows up as a changed
// value.
constexpr uint32_t kUntouched = 0xA5A5A5A5u;
constexpr const wchar_t* kDigits = L"0123456789";

// The number of a run of decimal digits, or nothing beyond 32 bits.
std::optional<uint32_t> decimalValue(const std::wstring& digits) {
  // An all-zero run, such as "000", has no significant digit and reads as 0.
  const size_t significant = digits.find_first_not_of(L'0');
  if (significant == std::wstring::npos) {
    return 0u;
  }
  const std::wstring number = digits.substr(significant);
  // With leading zeros gone, digits of equal length compare as text the way they compare as
  // numbers: "4294967296" is above "4294967295" and is refused, while "0004294967295" is accepted.
  if (number.size() > 10 || (number.size() == 10 && number > L"4294967295")) {
    return std::nullopt;
  }
  // Ten digits at most, so stoull cannot overflow.
  return static_cast<uint32_t>(std::stoull(number));
}

std::optional<uint32_t> expectedIndex(const std::wstring& text) {
  const std::wstring core = withoutCBlanks(text);
  if (core.empty() || core.find_first_not_of(kDigits) != std::wstring::npos) {
    return std::nullopt;
  }
  return decimalValue(core);
}

} // namespace

std::string checkIndexText(std::string_view input) {
  const std::wstring text = wideText(input);
  uint32_t index = kUntouched;
  const bool accepted = fuseforge::parseIndexText(text, &index);
  const std::optional<uint32_t> expected = expectedIndex(text);
  // It fails if the parser and the reference disagree on acceptance, if an accepted number
  // differs, or if a refused text still changed the preset value.
  if (accepted != expected.has_value() || (accepted && index != *expected) || (!accepted && index != kUntouched)) {
    return "parseIndexText of '" + narrow(text) + "' gives " + (accepted ? std::to_string(index) : "a refusal") +
           ", expected " + (expected ? std::to_string(*expected) : "a refusal");
  }
  const uint32_t crt = qz::crtWcstoul(text, 10);
  if (crt != referenceWcstoul(text, 10)) {
    return "crtWcstoul(base 10) of '" + narrow(text) + "' gives " + std::to_string(crt) + ", expected " +
           std::to_string(referenceWcstoul(text, 10));
  }
  // The parser and wcstoul must agree only where the parser accepts.
  if (accepted && crt != index) {
    return "crtWcstoul(base 10) of '" + narrow(text) + "' gives " + std::to_string(crt) + ", parseIndexText " +
           std::to_string(index);
  }
  return {};
}

} // namespace qzfuzz
