// The lines Fuseforge prints around a burn of the eFuse: why it could not
// start, why the eFuse refused it, and what the burn left for the next one.
// The eFuse is burned for good, so each says what the user can still do.
#pragma once
#include <cstdint>
#include <string>

#include "KoraEFuseManager.h"

class BurnRefusal;
class KoraBurnLock;
class KoraBurnScope;

class BurnReport {
public:
  // 0 when the burn lock is held; otherwise its error line and -1. A lock
  // that cannot be made says which and why: nothing else would tell the user
  // what to mend.
  static int refuseUnlocked(const KoraBurnLock& lock, const std::wstring& name, uint32_t index);
  // The scope's status; the line that says why when the eFuse refused the
  // burn before it began (its table, read once the lock was held, could not be read).
  static int refuseUnread(const KoraBurnScope& burnScope);
  // Why the eFuse refused a burn, before the burn's own failure line.
  static void printRefusal(const BurnRefusal& why);

  // After a burn, when the patch items run out (`left` free): the next MAC
  // address needs two, the next subsystem ID one.
  static void warnFewFreeItems(uint8_t left);
  // After a MAC address or subsystem ID burn, from what the table held when
  // the burn began: the free items left, and the burn that put the first
  // patch item into the LED area (items 24..38 while the LED mode is not
  // custom). From then on the LED mode can never become custom, which no line
  // would tell until an LED burn is refused; a read after the burn may fail,
  // the outlook cannot.
  static void warnAfterItemBurn(const KoraEFuseManager::ItemBurnOutlook& outlook);

  // A burn that set LED mode 31 where no block was and then failed on the
  // block: the block in force is still none, and the next LED burn goes to
  // the same place.
  static void printModeWithoutBlock(int status);
  // A block that was burned but could not be read back must not be burned
  // again blindly: the next burn may be the last one.
  static void printNotReadBack(int status);
};
