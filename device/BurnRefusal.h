// Why the eFuse cannot take a burn, in terms a user can act on: the library
// finds it, each program words it (Fuseforge in English with text(), Netvise
// from its string table).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class BurnRefusal {
public:
  enum class Reason {
    None,                // nothing the eFuse tells: a driver failure, or no refusal
    BlockSetsNoBit,      // every value of the LED block is 0
    ValueTooWide,        // a value of the LED block does not fit 16 bits
    LedAreaItems,        // patch items `items` lie in the LED area
    LedAreaBytes,        // the bytes after the patch-item table are not blank
    BlockPlaceUsed,      // the place of the next LED block is not blank
    TooFewFreeItems,     // `freeItems` free patch items, the burn needs `neededItems`
    FreeItemBelowNewest, // free item `freeItem` lies below `newestItem`, the item in force
    ReadFailed,          // the eFuse could not be read before the burn: nothing was burned
    WriteCountChanged,   // another program burned an LED block since the user was asked
  };

  Reason reason = Reason::None;
  std::vector<uint8_t> items;
  unsigned freeItems = 0;
  unsigned neededItems = 0;
  unsigned freeItem = 0;
  unsigned newestItem = 0;

  explicit operator bool() const { return reason != Reason::None; }

  // The reason in plain English, to follow "Error, " (no capital, no full
  // stop); empty for None.
  std::wstring text() const;
  // The item numbers as "24, 25, 26".
  std::wstring itemListText() const;
};
