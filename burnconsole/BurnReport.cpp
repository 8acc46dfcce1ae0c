/*
 * Prints the error and warning lines around an eFuse burn through the plain console printers. The
 * two refusal helpers also turn a lock or scope state into the status the caller returns:
 * refuseUnlocked maps the lock to RESULT_OK or RESULT_ERROR, and refuseUnread returns the scope's
 * own status after printing its refusal line.
 */
#include "BurnReport.h"

#include "BurnRefusal.h"
#include "ConsoleColors.h"
#include "KoraBurnLock.h"
#include "KoraBurnScope.h"
#include "qz/systemerror.h"

using fuseforge::print;
using fuseforge::wprint;

int BurnReport::refuseUnlocked(const KoraBurnLock& lock, const std::wstring& name, uint32_t index) {
  // A busy lock only asks the user to retry. Any other failure adds the name and the system error
  // text, since those are what the user must mend.
  if (lock.status() == RESULT_BURN_BUSY) {
    print("Error, another program is burning device(index=%u), try again later!\n", static_cast<unsigned>(index));
  } else if (lock.status() != RESULT_OK) {
    wprint(L"Error, lock device(index=%u) for burning failed! %ls: %ls\n", static_cast<unsigned>(index), name.c_str(),
           qz::systemErrorText(lock.systemError()).c_str());
  }
  // Whatever status the lock failed with, the caller gets RESULT_ERROR.
  return lock.status() == RESULT_OK ? RESULT_OK : RESULT_ERROR;
}

int BurnReport::refuseUnread(const KoraBurnScope& burnScope) {
  printRefusal(burnScope.refusal());
  return burnScope.status();
}

void BurnReport::printRefusal(const BurnRefusal& why) {
  // An empty refusal prints nothing, so callers may call this whether or not anything was refused.
  if (why) {
    wprint(L"Error, %ls!\n", why.text().c_str());
  }
}

void BurnReport::warnFewFreeItems(uint8_t left) {
  // With at least MAC_ADDRESS_ITEM_COUNT items free, another MAC address still fits and no warning
  // is due.
  if (left >= MAC_ADDRESS_ITEM_COUNT) {
    return;
  }
  if (left == 0) {
    print("Warning, no free patch item is left in the eFuse: no further MAC address or subsystem ID can be "
          "burned!\n");
  } else {
    print("Warning, only 1 free patch item is left in the eFuse: a further subsystem ID can be burned, a MAC "
          "address cannot!\n");
  }
}

void BurnReport::warnAfterItemBurn(const KoraEFuseManager::ItemBurnOutlook& outlook) {
  // When the outlook is unknown, a warning is still printed, because the burn may have put items
  // into the LED area.
  if (!outlook.known) {
    print("Warning, the LED area of the eFuse could not be checked: if it now holds patch items, no LED "
          "configuration can be burned on this controller any more!\n");
    return;
  }
  warnFewFreeItems(outlook.freeAfter);
  if (outlook.takesLedArea) {
    print("Warning, the LED area of the eFuse now holds patch items: no LED configuration can be burned on this "
          "controller any more!\n");
  }
}

void BurnReport::printModeWithoutBlock(int status) {
  print("Error, LED mode 31 was burned but the LED configuration was not (failed=%d), run the same command again "
        "to complete it!\n",
        status);
}

void BurnReport::printNotReadBack(int status) {
  print("Error, the LED configuration was burned but could not be read back (failed=%d), check it with -ledexp "
        "before burning again!\n",
        status);
}
