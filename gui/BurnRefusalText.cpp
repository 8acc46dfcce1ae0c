#include "BurnRefusalText.h"

#include "StringTable.h"

#include <cwchar>
#include <vector>

namespace {

template <typename... Args>
std::wstring formatted(UINT formatId, Args... args) {
  const std::wstring format = StringTable::load(formatId);
  std::vector<wchar_t> text(format.size() + 256, L'\0');
  std::swprintf(text.data(), text.size(), format.c_str(), args...);
  return text.data();
}

} // namespace

std::wstring BurnRefusalText::reason(const BurnRefusal& why) {
  using Reason = BurnRefusal::Reason;
  switch (why.reason) {
  case Reason::BlockSetsNoBit:
    return StringTable::load(IDS_REASON_BLOCK_SETS_NO_BIT);
  case Reason::ValueTooWide:
    return StringTable::load(IDS_REASON_VALUE_TOO_WIDE);
  case Reason::LedAreaItems:
    return formatted(IDS_REASON_LED_AREA_ITEMS, why.itemListText().c_str());
  case Reason::LedAreaBytes:
    return StringTable::load(IDS_REASON_LED_AREA_BYTES);
  case Reason::BlockPlaceUsed:
    return StringTable::load(IDS_REASON_BLOCK_PLACE_USED);
  case Reason::TooFewFreeItems:
    return formatted(IDS_REASON_TOO_FEW_FREE_ITEMS, why.freeItems, why.neededItems);
  case Reason::FreeItemBelowNewest:
    return formatted(IDS_REASON_FREE_ITEM_BELOW, why.freeItem, why.newestItem);
  case Reason::None:
    break;
  }
  return {};
}

std::wstring BurnRefusalText::failureText(UINT failedId, const BurnRefusal& why) {
  const std::wstring because = reason(why);
  return StringTable::load(failedId) + (because.empty() ? L"" : L"\n" + because);
}
