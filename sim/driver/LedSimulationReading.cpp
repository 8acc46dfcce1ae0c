#include "LedSimulationReading.h"

#include <algorithm>
#include <cwctype>

#include "EfuseModel.h"
#include "ProfileFiles.h"

namespace qzsim {

using qz::posix::ProfileFiles;

namespace {

int hexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') {
    return c - L'0';
  }
  if (c >= L'a' && c <= L'f') {
    return c - L'a' + 10;
  }
  if (c >= L'A' && c <= L'F') {
    return c - L'A' + 10;
  }
  return -1;
}

bool blank(wchar_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; }

// As the programs' hex reader reads these values (wcstoul, base 16, into
// Windows' 32-bit unsigned long): leading white space, one sign, "0x" when a
// digit follows it, hexadecimal digits up to the first other character. A
// minus negates; a number beyond 32 bits gives 0xFFFFFFFF. So whatever the
// burn takes, a preview shows as the burn writes it. Blanks alone are no value.
std::optional<uint32_t> hexValue(const std::wstring& text) {
  size_t i = 0;
  while (i < text.size() && blank(text[i])) {
    ++i;
  }
  if (i == text.size()) {
    return std::nullopt;
  }
  const bool negative = text[i] == L'-';
  if (text[i] == L'-' || text[i] == L'+') {
    ++i;
  }
  if (i + 2 < text.size() && text[i] == L'0' && (text[i + 1] == L'x' || text[i + 1] == L'X') &&
      hexDigit(text[i + 2]) >= 0) {
    i += 2;
  }
  constexpr uint64_t beyond = uint64_t{1} << 32;
  uint64_t magnitude = 0;
  for (; i < text.size() && hexDigit(text[i]) >= 0; ++i) {
    magnitude = std::min<uint64_t>(magnitude * 16 + static_cast<unsigned>(hexDigit(text[i])), beyond);
  }
  if (magnitude == beyond) {
    return 0xFFFFFFFFu;
  }
  const auto value = static_cast<uint32_t>(magnitude);
  return negative ? 0u - value : value;
}

} // namespace

std::optional<LedValues> readLedSimulationFile(const std::filesystem::path& file) {
  const ProfileFiles::Read read = ProfileFiles::instance().read(file.string());
  if (read.status != ProfileFiles::Status::Ok) {
    return std::nullopt;
  }
  static const wchar_t* const groups[] = {L"S0", L"S3", L"S5", L"Disable"};
  static const wchar_t* const registers[] = {L"A00B", L"A00C", L"A00D", L"A00E", L"A00F"};
  static_assert(std::size(groups) == EfuseModel::LED_GROUPS && std::size(registers) == EfuseModel::LED_REGISTERS_PER_GROUP);
  LedValues values;
  for (size_t g = 0; g < std::size(groups); ++g) {
    for (size_t r = 0; r < std::size(registers); ++r) {
      const std::optional<std::wstring> text = read.document->value(L"LED", std::wstring(groups[g]) + L"-" + registers[r]);
      if (const std::optional<uint32_t> value = text ? hexValue(*text) : std::nullopt) {
        values[g * std::size(registers) + r] = *value & EfuseModel::LED_VALUE_MAX;  // the registers are 16 bits wide
      }
    }
  }
  return values;
}

} // namespace qzsim
