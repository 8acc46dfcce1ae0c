/*
 * Turns a refusal into an English clause, filling in the item numbers and counts the refusal
 * carries; None gives an empty text.
 */
#include "BurnRefusal.h"


// Joins item numbers with ", ": {24, 25} gives "24, 25", and an empty list gives an empty text.
std::wstring BurnRefusal::itemListText() const {
  std::wstring text;
  for (const uint8_t item : items) {
    text += (text.empty() ? L"" : L", ") + std::to_wstring(item);
  }
  return text;
}

std::wstring BurnRefusal::text() const {
  switch (reason) {
  case Reason::BlockSetsNoBit:
    return L"every value of the LED configuration is 0: a block that sets no bit cannot be burned";
  case Reason::ValueTooWide:
    return L"a value of the LED configuration does not fit 16 bits";
  case Reason::LedAreaItems:
    // One item reads "patch item 24"; more read "patch items 24, 25".
    return std::wstring(L"the LED area of the eFuse holds patch item") + (items.size() > 1 ? L"s " : L" ") +
           itemListText() + L": no LED configuration can be burned on this controller";
  case Reason::LedAreaBytes:
    return L"eFuse bytes 0xFC to 0xFF in the LED area are not blank: no LED configuration can be burned on this "
           L"controller";
  case Reason::BlockPlaceUsed:
    return L"the eFuse bytes where the next LED block goes are not blank";
  case Reason::TooFewFreeItems:
    // The count chooses the wording: 0 gives "no free patch item is", 1 "only 1 free patch item
    // is", 3 "3 free patch items are".
    return (freeItems == 0   ? std::wstring(L"no free patch item is")
            : freeItems == 1 ? std::wstring(L"only 1 free patch item is")
                             : std::to_wstring(freeItems) + L" free patch items are") +
           L" left in the eFuse, the burn needs " + std::to_wstring(neededItems);
  case Reason::FreeItemBelowNewest:
    return L"free patch item " + std::to_wstring(freeItem) + L" lies below item " + std::to_wstring(newestItem) +
           L", which is in force: a new value there would never take effect";
  case Reason::ReadFailed:
    return L"reading the eFuse failed, nothing was burned";
  case Reason::WriteCountChanged:
    return L"another program burned an LED configuration since the question, nothing was burned: run the command "
           L"again to be asked anew";
  case Reason::None:
    break;
  }
  // Reached for None and for any value outside the named ones.
  return {};
}
