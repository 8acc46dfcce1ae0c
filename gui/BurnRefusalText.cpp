/*
 * Words a burn refusal for the user by picking one string-table entry per reason and filling in
 * the refusal's counts or item list where the entry takes them. failureText then puts that reason
 * as a second line under a page's failure message.
 */
#include "BurnRefusalText.h"

#include "StringTable.h"

std::wstring BurnRefusalText::reason(const BurnRefusal& why) {
  using Reason = BurnRefusal::Reason;
  switch (why.reason) {
  case Reason::BlockSetsNoBit:
    return StringTable::load(IDS_REASON_BLOCK_SETS_NO_BIT);
  case Reason::ValueTooWide:
    return StringTable::load(IDS_REASON_VALUE_TOO_WIDE);
  case Reason::LedAreaItems:
    return StringTable::format(IDS_REASON_LED_AREA_ITEMS, why.itemListText().c_str());
  case Reason::LedAreaBytes:
    return StringTable::load(IDS_REASON_LED_AREA_BYTES);
  case Reason::BlockPlaceUsed:
    return StringTable::load(IDS_REASON_BLOCK_PLACE_USED);
  case Reason::TooFewFreeItems:
    // A single free item has its own string: freeItems 1 picks IDS_REASON_ONE_FREE_ITEM, and 3
    // picks the plural one. Both get the free and needed counts.
    return StringTable::format(why.freeItems == 1 ? IDS_REASON_ONE_FREE_ITEM : IDS_REASON_TOO_FEW_FREE_ITEMS,
                               why.freeItems, why.neededItems);
  case Reason::FreeItemBelowNewest:
    return StringTable::format(IDS_REASON_FREE_ITEM_BELOW, why.freeItem, why.newestItem);
  case Reason::ReadFailed:
    return StringTable::load(IDS_REASON_READ_FAILED);
  case Reason::WriteCountChanged:
    return StringTable::load(IDS_REASON_WRITE_COUNT_CHANGED);
  case Reason::None:
    break;
  }
  // Reason None leaves the switch to an empty string, which failureText reads as having no second
  // line.
  return {};
}

std::wstring BurnRefusalText::failureText(UINT failedId, const BurnRefusal& why) {
  const std::wstring because = reason(why);
  return StringTable::load(failedId) + (because.empty() ? L"" : L"\n" + because);
}
