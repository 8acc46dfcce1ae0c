#include "BurnRefusalText.h"

#include "StringTable.h"
#include "qz/platform.h"

#include <cstdarg>

namespace {

// The string of formatId with printf-style arguments, formatted whole.
std::wstring formatted(UINT formatId, ...) {
  const std::wstring format = StringTable::load(formatId);
  va_list args;
  va_start(args, formatId);
  std::wstring text = qz::formatWide(format.c_str(), args);
  va_end(args);
  return text;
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
    return formatted(why.freeItems == 1 ? IDS_REASON_ONE_FREE_ITEM : IDS_REASON_TOO_FEW_FREE_ITEMS, why.freeItems,
                     why.neededItems);
  case Reason::FreeItemBelowNewest:
    return formatted(IDS_REASON_FREE_ITEM_BELOW, why.freeItem, why.newestItem);
  case Reason::ReadFailed:
    return StringTable::load(IDS_REASON_READ_FAILED);
  case Reason::WriteCountChanged:
    return StringTable::load(IDS_REASON_WRITE_COUNT_CHANGED);
  case Reason::None:
    break;
  }
  return {};
}

std::wstring BurnRefusalText::failureText(UINT failedId, const BurnRefusal& why) {
  const std::wstring because = reason(why);
  return StringTable::load(failedId) + (because.empty() ? L"" : L"\n" + because);
}
