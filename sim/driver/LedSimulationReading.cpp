#include "LedSimulationReading.h"

#include <algorithm>
#include <cwctype>

#include "EfuseModel.h"
#include "ProfileFiles.h"

namespace qzsim {

using qz::posix::ProfileFiles;

namespace {

// As the programs read these values (wcstoul, base 16): leading blanks, an
// optional 0x, hexadecimal digits up to the first other character. Empty
// text is no value.
std::optional<uint32_t> hexValue(const std::wstring& text) {
  size_t i = text.find_first_not_of(L" \t");
  if (i == std::wstring::npos) {
    return std::nullopt;
  }
  if (text.compare(i, 2, L"0x") == 0 || text.compare(i, 2, L"0X") == 0) {
    i += 2;
  }
  uint64_t value = 0;
  for (; i < text.size() && std::iswxdigit(static_cast<wint_t>(text[i])) && text[i] < 0x80; ++i) {
    const auto c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(text[i])));
    const unsigned digit = c <= L'9' ? static_cast<unsigned>(c - L'0') : static_cast<unsigned>(c - L'a' + 10);
    value = std::min<uint64_t>((value << 4) | digit, 0xFFFFFFFFu);
  }
  return static_cast<uint32_t>(value);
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
