/*
 * Keeps a cached copy of the eFuse patch-item table, read through the driver, and answers lookups,
 * counts and burn decisions from it. The LED mode in byte 0 decides how much of that cache counts
 * as patch items: takeLedMode sets the limit, and patchItems() applies it for every lookup, count
 * and add. Each burn first opens a KoraBurnScope and returns its status if that fails, then checks
 * the cache and calls the driver, and writePatchItem updates the cache after a successful burn.
 * MAC address and subsystem ID burns go through burnItems, which refuses an item that would land
 * below the one in force and explains any failure.
 */
#include "KoraEFuseManager.h"

#include <algorithm>
#include <functional>

#include "KoraBurnScope.h"

namespace {

// Byte 0 holds the LED mode in its low five bits (mask 0x1F); the top three bits (0xE0) belong to
// something else and are carried over unchanged when the mode is burned.
constexpr uint32_t LED_MODE_BYTE = 0x00;
constexpr uint8_t LED_MODE_MASK = 0x1F;
constexpr uint8_t LED_MODE_OTHER_BITS = 0xE0;
// Wake-on-LAN is read as bit 2 of byte 7, so 0x04 set in that byte reads as enabled.
constexpr uint32_t WOL_BYTE = 0x07;
constexpr uint32_t WOL_BIT = 1u << 2;
// hasAllOnesPatchItem matches an item whose address equals this constant or whose value equals the
// next one; either match is enough.
constexpr uint32_t ALL_ONES_ADDRESS = 0xFFFF;
constexpr uint32_t ALL_ONES_VALUE = 0xFFFFFFFF;

// The index of the newest of `items` that `matches`, -1 when none.
template <typename Match>
int32_t newestItem(std::span<const PatchItem> items, Match matches) {
  // Searching from the back gives the newest match. The result is the item's eFuse index, not its
  // place in the span; callers use it as a cache position, and the two agree only while the cache
  // is complete.
  const auto found = std::find_if(items.rbegin(), items.rend(), matches);
  return found == items.rend() ? -1 : found->index;
}

// The oldest free one of `items`, null when none.
const PatchItem* oldestFreeItem(std::span<const PatchItem> items) {
  // Searching from the front gives the lowest-numbered free item, which is the one the driver
  // fills next.
  const auto found = std::ranges::find_if(items, &PatchItem::isFree);
  return found == items.end() ? nullptr : &*found;
}

} // namespace

KoraEFuseManager::~KoraEFuseManager() = default;

ResultCode KoraEFuseManager::initialize(KoraDriverInterface* driver) {
  // Release comes first, so a call with a null driver leaves the manager with no driver rather
  // than the previous one.
  release();
  if (driver == nullptr) {
    return RESULT_ERROR;
  }
  m_pKoraDriverInterface = driver;
  // The result is refreshEFuse's status. A failed table read still leaves the driver set.
  return refreshEFuse();
}

void KoraEFuseManager::release() {
  m_pKoraDriverInterface = nullptr;
}

// ---------------------------------------------------------------------------
// Patch-item table

ResultCode KoraEFuseManager::refreshEFuse() {
  // The cache is emptied before anything else. If the driver is missing, the table stays empty and
  // every lookup finds nothing.
  m_patchItems.clear();
  // The LED mode says how much of the table holds patch items.
  rereadLedMode();
  if (m_pKoraDriverInterface == nullptr) {
    return RESULT_ERROR;
  }
  // Items are appended in index order. A complete read therefore has position equal to index for
  // each item, which getPatchItem and the index-based lookups rely on.
  m_patchItems.reserve(EFUSE_PATCH_ITEM_COUNT);
  for (int index = 0; index < EFUSE_PATCH_ITEM_COUNT; ++index) {
    uint32_t address = 0;
    uint32_t value = 0;
    const ResultCode status = m_pKoraDriverInterface->readEfusePatch(static_cast<uint8_t>(index), &address, &value);
    if (status != RESULT_OK) {
      return status; // the items read so far stay; the rest count as used
    }
    m_patchItems.push_back(PatchItem{static_cast<uint8_t>(index), address, value});
  }
  return RESULT_OK;
}

void KoraEFuseManager::rereadLedMode() {
  uint8_t mode = 0;
  const ResultCode status = readLedMode(&mode);
  takeLedMode(status, mode);
}

void KoraEFuseManager::takeLedMode(ResultCode readStatus, uint8_t mode) {
  m_ledModeStatus = readStatus;
  // Only a successful read of a non-custom mode opens the whole table. A failed read and custom
  // mode both limit the patch items to 0..23.
  m_patchItemCount =
      readStatus == RESULT_OK && mode != LED_MODE_CUSTOM ? EFUSE_PATCH_ITEM_COUNT : LED_AREA_FIRST_ITEM;
}

std::span<const PatchItem> KoraEFuseManager::patchItems() const {
  // The view is the smaller of the cache size and the mode's limit. For example, a refresh that
  // stopped after 10 items shows 10 even in a non-custom mode, and a full cache in custom mode
  // shows 24.
  return std::span<const PatchItem>(m_patchItems).first(std::min(m_patchItems.size(), m_patchItemCount));
}

uint8_t KoraEFuseManager::getPatchItemCount() const {
  return static_cast<uint8_t>(patchItems().size());
}

ResultCode KoraEFuseManager::ReadEFusePatchItems(std::vector<PatchItem>& items) {
  // The output vector is cleared first, so on failure the caller gets an empty vector, not the
  // partial cache.
  items.clear();
  const ResultCode status = refreshEFuse();
  if (status != RESULT_OK) {
    return status;
  }
  // The whole cache is copied, including LED-area items while the mode is custom; this is unlike
  // the limited view that the lookups use.
  items = m_patchItems;
  return RESULT_OK;
}

ResultCode KoraEFuseManager::getPatchItem(uint8_t position, uint32_t* address, uint32_t* value) {
  // The position is checked against the whole cache, not the patch-item view, so items 24..38 stay
  // readable in custom mode.
  if (position >= m_patchItems.size()) {
    return RESULT_ERROR;
  }
  *address = m_patchItems[position].address;
  *value = m_patchItems[position].value;
  return RESULT_OK;
}

ResultCode KoraEFuseManager::writePatchItem(uint8_t index, uint32_t address, uint32_t value) {
  // The scope is opened before any check, so the cache check below sees the table the scope has
  // just read.
  const KoraBurnScope burn(*this);
  if (burn.status() != RESULT_OK) {
    return burn.status();
  }
  if (m_pKoraDriverInterface == nullptr) {
    return RESULT_ERROR;
  }
  // A burn can only set bits: over a used item it would leave a mix of two
  // items that nobody wrote, so an item known to be used is never burned.
  if (index < m_patchItems.size() && !m_patchItems[index].isFree()) {
    return RESULT_NOT_APPLICABLE;
  }
  const ResultCode status = m_pKoraDriverInterface->writeEfusePatch(index, address, value);
  // Keep the cache in step with the burn, so that a second add without a
  // refresh in between picks the next free item instead of burning over this one.
  if (status == RESULT_OK && index < m_patchItems.size()) {
    m_patchItems[index].address = address;
    m_patchItems[index].value = value;
  }
  return status;
}

uint8_t KoraEFuseManager::countFreePatchItems() {
  // Only patch items are counted, so in custom mode or with the mode unknown, at most 24 items
  // count.
  return static_cast<uint8_t>(std::ranges::count_if(patchItems(), &PatchItem::isFree));
}

bool KoraEFuseManager::hasFreePatchItem() {
  return countFreePatchItems() != 0;
}

bool KoraEFuseManager::isPatchItemFree(uint8_t position) {
  // Unlike the counts, this looks at the whole cache by position, so it also answers for items in
  // the LED area.
  return position < m_patchItems.size() && m_patchItems[position].isFree();
}

ResultCode KoraEFuseManager::findFreePatchItem(uint8_t* index) {
  const PatchItem* found = oldestFreeItem(patchItems());
  if (found == nullptr) {
    return RESULT_NOT_APPLICABLE;
  }
  *index = found->index;
  return RESULT_OK;
}

ResultCode KoraEFuseManager::getPatchItemByAddress(uint32_t address, PatchItem* item) {
  const int32_t found = findPatchItem(address);
  // The index found is used as a cache position; the size check keeps a partial cache from being
  // indexed past its end.
  if (found < 0 || static_cast<size_t>(found) >= m_patchItems.size()) {
    return RESULT_ERROR;
  }
  *item = m_patchItems[static_cast<size_t>(found)];
  return RESULT_OK;
}

int32_t KoraEFuseManager::findPatchItem(uint32_t address, uint32_t value) {
  return newestItem(patchItems(),
                    [=](const PatchItem& item) { return item.address == address && item.value == value; });
}

int32_t KoraEFuseManager::findPatchItem(uint32_t address) {
  return newestItem(patchItems(), [=](const PatchItem& item) { return item.address == address; });
}

bool KoraEFuseManager::hasPatchItem(uint32_t address, uint32_t value) {
  return findPatchItem(address, value) != -1;
}

bool KoraEFuseManager::hasPatchItem(uint32_t address) {
  return findPatchItem(address) != -1;
}

ResultCode KoraEFuseManager::addPatchItem(uint32_t address, uint32_t value) {
  const KoraBurnScope burn(*this);
  if (burn.status() != RESULT_OK) {
    return burn.status();
  }
  if (m_ledModeStatus != RESULT_OK) {
    // The LED mode status is returned unchanged, so the caller sees why the mode read failed.
    return m_ledModeStatus; // without the mode the LED area is unknown: choose nothing
  }
  // The newest item for a register is the one in force, so a new item goes
  // after the one it overrides or it would never take effect.
  const std::span<const PatchItem> items = patchItems();
  // Only used items count as the item in force; a free item with a matching address is skipped.
  const int32_t overridden =
      newestItem(items, [=](const PatchItem& item) { return item.address == address && !item.isFree(); });
  // When no item is in force, overridden is -1 and the search covers the whole span. For example,
  // if the newest used item for the address is at 5, the search starts at position 6, and a free
  // item at 3 is passed over.
  const PatchItem* found = oldestFreeItem(items.subspan(static_cast<size_t>(overridden + 1)));
  if (found == nullptr) {
    return RESULT_NOT_APPLICABLE;
  }
  // The burn scope opened above is still held, so writePatchItem's own scope runs nested inside
  // it.
  return writePatchItem(found->index, address, value);
}

ResultCode KoraEFuseManager::findMacAddressItems(uint8_t* first, uint8_t* second) {
  const int32_t foundFirst = findPatchItem(MAC_ADDRESS_FIRST_REGISTER);
  const int32_t foundSecond = findPatchItem(MAC_ADDRESS_SECOND_REGISTER);
  // Both registers must have an item; one without the other is an error, and neither output is
  // written.
  if (foundFirst < 0 || foundSecond < 0) {
    return RESULT_ERROR;
  }
  *first = static_cast<uint8_t>(foundFirst);
  *second = static_cast<uint8_t>(foundSecond);
  return RESULT_OK;
}

ResultCode KoraEFuseManager::findPciInfoItem(uint8_t* index) {
  const int32_t found = findPatchItem(PCI_SUBSYSTEM_ID_REGISTER);
  if (found < 0) {
    return RESULT_ERROR;
  }
  *index = static_cast<uint8_t>(found);
  return RESULT_OK;
}

// ---------------------------------------------------------------------------
// Patch configurations

bool KoraEFuseManager::isDeviceStabilityApplied() {
  PatchItem item;
  if (getPatchItemByAddress(GMAC_REG_DEVICE_STABILITY, &item) != RESULT_OK) {
    return false;
  }
  // Only the newest item for the register is consulted, and only one bit of its value is tested.
  return (item.value & DEVICE_STABILITY_APPLIED_BIT) != 0;
}

ResultCode KoraEFuseManager::findDeviceStabilityItem(uint8_t* index) {
  // Both address and value must match, so an item for this register with another value does not
  // count.
  const int32_t found = findPatchItem(GMAC_REG_DEVICE_STABILITY, DEVICE_STABILITY_VALUE);
  if (found < 0) {
    return RESULT_ERROR;
  }
  *index = static_cast<uint8_t>(found);
  return RESULT_OK;
}

ResultCode KoraEFuseManager::addDeviceStabilityItem() {
  return addPatchItem(GMAC_REG_DEVICE_STABILITY, DEVICE_STABILITY_VALUE);
}

bool KoraEFuseManager::hasDeviceStabilitySolution() {
  PatchItem item;
  if (getPatchItemByAddress(GMAC_REG_DEVICE_STABILITY, &item) != RESULT_OK) {
    return false;
  }
  return (item.value & DEVICE_STABILITY_SOLUTION_BIT) != 0;
}

bool KoraEFuseManager::isPowerOptimizationApplied() {
  uint8_t index = 0;
  return findPowerOptimizationItems(&index) == RESULT_OK;
}

ResultCode KoraEFuseManager::findPowerOptimizationItems(uint8_t* index) {
  const std::span<const PatchItem> items = patchItems();
  const auto matches = [items](size_t position, uint32_t address, uint32_t value) {
    return items[position].address == address && items[position].value == value;
  };
  // The triple ends at its (0x8BC, 0x7FF40) item; the newest complete triple wins.
  for (size_t last = items.size(); last-- > 2;) {
    if (matches(last, POWER_OPTIMIZATION_ADDRESS_A, POWER_OPTIMIZATION_VALUE_LAST) &&
        matches(last - 1, POWER_OPTIMIZATION_ADDRESS_B, POWER_OPTIMIZATION_VALUE_MIDDLE) &&
        matches(last - 2, POWER_OPTIMIZATION_ADDRESS_A, POWER_OPTIMIZATION_VALUE_FIRST)) {
      *index = items[last - 1].index;
      return RESULT_OK;
    }
  }
  return RESULT_ERROR;
}

ResultCode KoraEFuseManager::addPowerOptimizationItems() {
  const KoraBurnScope burn(*this);
  if (burn.status() != RESULT_OK) {
    return burn.status();
  }
  if (m_ledModeStatus != RESULT_OK) {
    // This add returns a plain RESULT_ERROR here, where addPatchItem passes on the mode read's own
    // status.
    return RESULT_ERROR; // without the mode the LED area is unknown: choose nothing
  }
  const std::span<const PatchItem> items = patchItems();
  // The first run of three consecutive free items, in position order, is taken; positions stand
  // for indexes because the burns below add 1 and 2 to the first item's index.
  for (size_t position = 0; position + 2 < items.size(); ++position) {
    if (!items[position].isFree() || !items[position + 1].isFree() || !items[position + 2].isFree()) {
      continue;
    }
    const uint8_t first = items[position].index;
    // The three burns stop at the first failure and return its status. Items already burned stay
    // burned, so a failed add can leave one or two items of the triple.
    ResultCode status = writePatchItem(first, POWER_OPTIMIZATION_ADDRESS_A, POWER_OPTIMIZATION_VALUE_FIRST);
    if (status == RESULT_OK) {
      status = writePatchItem(first + 1, POWER_OPTIMIZATION_ADDRESS_B, POWER_OPTIMIZATION_VALUE_MIDDLE);
    }
    if (status == RESULT_OK) {
      status = writePatchItem(first + 2, POWER_OPTIMIZATION_ADDRESS_A, POWER_OPTIMIZATION_VALUE_LAST);
    }
    // Only the first run found is tried; a failure there does not move on to a later run.
    return status;
  }
  return RESULT_ERROR;
}

bool KoraEFuseManager::isLedInitialApplied() {
  return hasPatchItem(GMAC_REG_LINK_STATUS, LED_INITIAL_VALUE);
}

ResultCode KoraEFuseManager::findLedInitialItem(uint8_t* index) {
  const int32_t found = findPatchItem(GMAC_REG_LINK_STATUS, LED_INITIAL_VALUE);
  if (found < 0) {
    return RESULT_ERROR;
  }
  *index = static_cast<uint8_t>(found);
  return RESULT_OK;
}

ResultCode KoraEFuseManager::addLedInitialItem() {
  return addPatchItem(GMAC_REG_LINK_STATUS, LED_INITIAL_VALUE);
}

bool KoraEFuseManager::hasAllOnesPatchItem() {
  // Only patch items are checked, so LED-area items are not checked while the mode is custom.
  return std::ranges::any_of(patchItems(), [](const PatchItem& item) {
    return item.address == ALL_ONES_ADDRESS || item.value == ALL_ONES_VALUE;
  });
}

// ---------------------------------------------------------------------------
// Values

bool KoraEFuseManager::isValidMacAddress(const uint8_t mac[6]) {
  // Bit 0 of the first byte marks a group address, so for example 01:00:5E:… is rejected before
  // the zero check.
  if ((mac[0] & 0x01) != 0) {
    return false; // group address
  }
  for (int i = 0; i < 6; ++i) {
    if (mac[i] != 0) {
      return true;
    }
  }
  // Only an all-zero address reaches here and is rejected.
  return false;
}

ResultCode KoraEFuseManager::readMacAddress(uint8_t mac[6]) {
  if (m_pKoraDriverInterface == nullptr) {
    return RESULT_ERROR;
  }
  return m_pKoraDriverInterface->readMacAddress(mac);
}

ResultCode KoraEFuseManager::writeMacAddress(const uint8_t mac[6]) {
  // The refusal reason is computed but discarded; callers that need it use the two-argument form.
  BurnRefusal why;
  return writeMacAddress(mac, &why);
}

ResultCode KoraEFuseManager::writeMacAddress(const uint8_t mac[6], BurnRefusal* why) {
  *why = BurnRefusal();
  // An invalid address is rejected before any burn scope is opened or the driver is called, with
  // `why` left empty.
  if (!isValidMacAddress(mac)) {
    return RESULT_NOT_APPLICABLE;
  }
  return burnItems({MAC_ADDRESS_FIRST_REGISTER, MAC_ADDRESS_SECOND_REGISTER}, MAC_ADDRESS_ITEM_COUNT,
                   [&] { return m_pKoraDriverInterface->writeMacAddress(mac); }, why);
}

ResultCode KoraEFuseManager::readPciInfo(uint32_t* subsystemDeviceId, uint32_t* subsystemVendorId) {
  uint32_t revisionId = 0;
  return readPciInfo(subsystemDeviceId, subsystemVendorId, &revisionId);
}

ResultCode KoraEFuseManager::readPciInfo(uint32_t* subsystemDeviceId, uint32_t* subsystemVendorId,
                                         uint32_t* revisionId) {
  if (m_pKoraDriverInterface == nullptr) {
    return RESULT_ERROR;
  }
  return m_pKoraDriverInterface->readPciInfo(subsystemDeviceId, subsystemVendorId, revisionId);
}

ResultCode KoraEFuseManager::writePciInfo(const uint32_t* subsystemDeviceId, const uint32_t* subsystemVendorId) {
  BurnRefusal why;
  return writePciInfo(subsystemDeviceId, subsystemVendorId, &why);
}

ResultCode KoraEFuseManager::writePciInfo(const uint32_t* subsystemDeviceId, const uint32_t* subsystemVendorId,
                                          BurnRefusal* why) {
  // Unlike the MAC address write, the subsystem IDs are not checked, and the pointers are only
  // read inside `write`, once all checks have passed.
  return burnItems({PCI_SUBSYSTEM_ID_REGISTER}, SUBSYSTEM_ID_ITEM_COUNT,
                   [&] { return m_pKoraDriverInterface->writePciInfo(*subsystemDeviceId, *subsystemVendorId); }, why);
}

ResultCode KoraEFuseManager::writePciInfo(const uint32_t* subsystemDeviceId, const uint32_t* subsystemVendorId,
                                          const uint32_t* revisionId) {
  BurnRefusal why;
  // The reason for any refusal is collected in a local and dropped; only the status reaches the
  // caller.
  return burnItems({PCI_SUBSYSTEM_ID_REGISTER}, SUBSYSTEM_ID_ITEM_COUNT,
                   [&] {
                     return m_pKoraDriverInterface->writePciInfo(*subsystemDeviceId, *subsystemVendorId, *revisionId);
                   },
                   &why);
}

ResultCode KoraEFuseManager::burnItems(std::initializer_list<uint32_t> registers, unsigned neededItems,
                                       const std::function<ResultCode()>& write, BurnRefusal* why) {
  *why = BurnRefusal();
  const KoraBurnScope burn(*this);
  if (burn.status() != RESULT_OK) {
    *why = burn.refusal();
    return burn.status();
  }
  if (m_pKoraDriverInterface == nullptr) {
    // With no driver, `why` stays at its default, since no table was read to explain the failure.
    return RESULT_ERROR;
  }
  // The override check comes first; only when it passes is the driver asked to write. Any failure,
  // whether refused here or by the driver, is then explained from the table.
  ResultCode status = checkNewItemsOverride(registers);
  if (status == RESULT_OK) {
    status = write();
  }
  if (status != RESULT_OK) {
    *why = explainItemBurn(registers, neededItems);
  }
  return status;
}

// The burn's scope has read the table afresh (another program may have burned
// items since the last refresh).
ResultCode KoraEFuseManager::checkNewItemsOverride(std::initializer_list<uint32_t> registers) {
  if (m_ledModeStatus != RESULT_OK) {
    return m_ledModeStatus; // without the mode the LED area is unknown
  }
  // No room at all is no refusal here: the driver refuses the write itself.
  return explainItemBurn(registers, 0).reason == BurnRefusal::Reason::FreeItemBelowNewest ? RESULT_NOT_APPLICABLE
                                                                                           : RESULT_OK;
}

ResultCode KoraEFuseManager::countFreePatchItemsKnown(uint8_t* count) const {
  // Anything short of a full read of all items with a known mode counts as unknown, because a
  // partial cache cannot say how much is free.
  if (m_ledModeStatus != RESULT_OK || m_patchItems.size() != EFUSE_PATCH_ITEM_COUNT) {
    return RESULT_ERROR;
  }
  *count = static_cast<uint8_t>(std::ranges::count_if(patchItems(), &PatchItem::isFree));
  return RESULT_OK;
}

KoraEFuseManager::ItemBurnOutlook KoraEFuseManager::outlookAfterItemBurn(unsigned newItems) const {
  ItemBurnOutlook outlook;
  uint8_t freeItems = 0;
  if (countFreePatchItemsKnown(&freeItems) != RESULT_OK) {
    return outlook;
  }
  outlook.known = true;
  // The count stops at zero. For example, 1 free item and a two-item burn give freeAfter 0, not a
  // wrapped-around value.
  outlook.freeAfter = static_cast<uint8_t>(freeItems > newItems ? freeItems - newItems : 0);
  // While the mode is custom the burn's items stay below the LED area; once
  // a patch item lies there, no burn takes it any more.
  if (getPatchItemCount() <= LED_AREA_FIRST_ITEM || ledAreaHoldsPatchItems()) {
    return outlook;
  }
  unsigned placed = 0;
  // The walk follows the driver's placement: the first newItems free items in index order.
  // takesLedArea is set as soon as one of them is at index 24 or above.
  for (const PatchItem& item : patchItems()) {
    if (placed == newItems) {
      break;
    }
    if (item.isFree()) {
      ++placed;
      outlook.takesLedArea = outlook.takesLedArea || item.index >= LED_AREA_FIRST_ITEM;
    }
  }
  return outlook;
}

BurnRefusal KoraEFuseManager::explainMacAddressBurn() const {
  return explainItemBurn({MAC_ADDRESS_FIRST_REGISTER, MAC_ADDRESS_SECOND_REGISTER}, MAC_ADDRESS_ITEM_COUNT);
}

BurnRefusal KoraEFuseManager::explainPciInfoBurn() const {
  return explainItemBurn({PCI_SUBSYSTEM_ID_REGISTER}, SUBSYSTEM_ID_ITEM_COUNT);
}

// The same rules as checkNewItemsOverride and the driver's room for the new items.
BurnRefusal KoraEFuseManager::explainItemBurn(std::initializer_list<uint32_t> registers, unsigned neededItems) const {
  BurnRefusal why;
  uint8_t freeItems = 0;
  if (countFreePatchItemsKnown(&freeItems) != RESULT_OK) {
    return why;
  }
  const std::span<const PatchItem> items = patchItems();
  // With no free item, no new item can land below the one in force, so only the room check below
  // applies.
  if (const PatchItem* lowestFree = oldestFreeItem(items)) {
    for (const uint32_t address : registers) {
      const int32_t newest =
          newestItem(items, [=](const PatchItem& item) { return item.address == address && !item.isFree(); });
      // For example, with the lowest free item at 10 and a register's newest used item at 12, the
      // driver would put the new item at 10, under 12. The first register that shows this is
      // reported.
      if (newest > lowestFree->index) {
        why.reason = BurnRefusal::Reason::FreeItemBelowNewest;
        why.freeItem = lowestFree->index;
        why.newestItem = static_cast<unsigned>(newest);
        return why;
      }
    }
  }
  // The room check runs only when the override check found nothing, so only one reason is ever
  // reported.
  if (freeItems < neededItems) {
    why.reason = BurnRefusal::Reason::TooFewFreeItems;
    why.freeItems = freeItems;
    why.neededItems = neededItems;
  }
  return why;
}

BurnRefusal KoraEFuseManager::explainLedAreaUse() const {
  BurnRefusal why;
  // The whole cache is scanned, not the patch-item view, so used items in 24..38 are found even
  // while the mode is custom.
  for (const PatchItem& item : m_patchItems) {
    if (item.index >= LED_AREA_FIRST_ITEM && !item.isFree()) {
      why.items.push_back(item.index);
    }
  }
  // With no used item in the area, the blocking part is taken to be the bytes after the table, as
  // checkLedAreaBlank reads them.
  why.reason = why.items.empty() ? BurnRefusal::Reason::LedAreaBytes : BurnRefusal::Reason::LedAreaItems;
  return why;
}

bool KoraEFuseManager::ledAreaHoldsPatchItems() const {
  const std::span<const PatchItem> items = patchItems();
  // A view of 24 or fewer items means the mode is custom or unknown, and then the answer is false.
  if (m_ledModeStatus != RESULT_OK || items.size() <= LED_AREA_FIRST_ITEM) {
    return false;
  }
  return !std::ranges::all_of(items.subspan(LED_AREA_FIRST_ITEM), &PatchItem::isFree);
}

ResultCode KoraEFuseManager::readLedMode(uint8_t* mode) {
  uint32_t byte0 = 0;
  const ResultCode status = readEfuseByte(LED_MODE_BYTE, &byte0);
  if (status != RESULT_OK) {
    return status;
  }
  *mode = static_cast<uint8_t>(byte0 & LED_MODE_MASK);
  return RESULT_OK;
}

ResultCode KoraEFuseManager::writeLedMode(uint8_t mode) {
  // The scope is held across the byte read, the blank check and the burn, so nothing can change
  // byte 0 or the table in between.
  const KoraBurnScope burn(*this);
  if (burn.status() != RESULT_OK) {
    return burn.status();
  }
  uint32_t byte0 = 0;
  const ResultCode status = readEfuseByte(LED_MODE_BYTE, &byte0);
  if (status != RESULT_OK) {
    return status; // never write the other bits of byte 0 from a guess
  }
  if (m_pKoraDriverInterface == nullptr) {
    return RESULT_ERROR;
  }
  // For example, byte 0 = 0xA3 with mode 31 gives (0xA3 & 0xE0) | 0x1F = 0xBF. The top three bits
  // are kept as read, and the new mode fills the low five.
  const auto newByte0 = static_cast<uint8_t>((byte0 & LED_MODE_OTHER_BITS) | (mode & LED_MODE_MASK));
  // Mode 31 would turn patch items in the LED area into LED blocks.
  if ((newByte0 & LED_MODE_MASK) == LED_MODE_CUSTOM && (byte0 & LED_MODE_MASK) != LED_MODE_CUSTOM) {
    const ResultCode blank = checkLedAreaBlank();
    if (blank != RESULT_OK) {
      return blank;
    }
  }
  const ResultCode written = m_pKoraDriverInterface->writeLedMode(newByte0);
  // The patch items end where the new mode says at once, not only after the
  // next refresh; after a failure the eFuse says what it now holds.
  if (written == RESULT_OK) {
    takeLedMode(RESULT_OK, newByte0 & LED_MODE_MASK);
  } else {
    rereadLedMode();
  }
  return written;
}

bool KoraEFuseManager::isLedModeCustom() {
  uint8_t mode = 0;
  // A failed read counts as not custom.
  return readLedMode(&mode) == RESULT_OK && mode == LED_MODE_CUSTOM;
}

ResultCode KoraEFuseManager::setLedModeCustom() {
  uint8_t mode = 0;
  const ResultCode status = readLedMode(&mode);
  if (status != RESULT_OK) {
    return status;
  }
  // A mode already custom returns success with no burn and no scope.
  if (mode == LED_MODE_CUSTOM) {
    return RESULT_OK;
  }
  return writeLedMode(LED_MODE_CUSTOM);
}

ResultCode KoraEFuseManager::readLedAreaHoldsBlocks(bool* blocks) {
  uint8_t mode = 0;
  const ResultCode status = readLedMode(&mode);
  // The lookups follow the mode as now read.
  takeLedMode(status, mode);
  if (status != RESULT_OK) {
    return status;
  }
  *blocks = mode == LED_MODE_CUSTOM;
  return RESULT_OK;
}

ResultCode KoraEFuseManager::checkLedModeCustomBurn() {
  const KoraBurnScope burn(*this);
  if (burn.status() != RESULT_OK) {
    return burn.status();
  }
  uint8_t mode = 0;
  const ResultCode status = readLedMode(&mode);
  if (status != RESULT_OK) {
    return status;
  }
  // Like writeLedMode, custom mode passes with no check. This answers for the table the scope has
  // just read.
  return mode == LED_MODE_CUSTOM ? RESULT_OK : checkLedAreaBlank();
}

// Called inside a burn's scope, which has just read the table afresh: the
// items come from the cache, the bytes after the table from the eFuse.
ResultCode KoraEFuseManager::checkLedAreaBlank() {
  // A partial cache cannot prove the area is free, so it counts as an error, not as blank.
  if (m_pKoraDriverInterface == nullptr || m_patchItems.size() != EFUSE_PATCH_ITEM_COUNT) {
    return RESULT_ERROR;
  }
  const std::span<const PatchItem> area = std::span<const PatchItem>(m_patchItems).subspan(LED_AREA_FIRST_ITEM);
  if (!std::ranges::all_of(area, &PatchItem::isFree)) {
    return RESULT_NOT_APPLICABLE;
  }
  // Only the low 8 bits of each byte read are compared. The first non-zero byte refuses, and a
  // failed read returns its own status.
  for (uint32_t offset = EFUSE_SPARE_BYTES_FIRST; offset < EFUSE_SIZE; ++offset) {
    uint32_t value = 0;
    const ResultCode status = readEfuseByte(offset, &value);
    if (status != RESULT_OK) {
      return status;
    }
    if ((value & 0xFF) != 0) {
      return RESULT_NOT_APPLICABLE;
    }
  }
  return RESULT_OK;
}

ResultCode KoraEFuseManager::writeLedConfig(const LedConfig* config) {
  const KoraBurnScope burn(*this);
  if (burn.status() != RESULT_OK) {
    return burn.status();
  }
  if (m_pKoraDriverInterface == nullptr) {
    return RESULT_ERROR;
  }
  // The scope is the only check here; the configuration is passed to the driver as given, with no
  // look at the LED mode.
  return m_pKoraDriverInterface->writeLedConfig(config);
}

ResultCode KoraEFuseManager::notSupported() {
  return RESULT_NOT_APPLICABLE;
}

ResultCode KoraEFuseManager::readWolStatus(bool* enabled) {
  uint32_t byte7 = 0;
  const ResultCode status = readEfuseByte(WOL_BYTE, &byte7);
  if (status != RESULT_OK) {
    return status;
  }
  *enabled = (byte7 & WOL_BIT) != 0;
  return RESULT_OK;
}

ResultCode KoraEFuseManager::writeWolStatus(bool enable) {
  if (!enable) {
    // Passing false returns success at once, with no scope and no driver call, whatever the bit
    // holds.
    return RESULT_OK; // a burned bit cannot be cleared; nothing to do
  }
  const KoraBurnScope burn(*this);
  if (burn.status() != RESULT_OK) {
    return burn.status();
  }
  if (m_pKoraDriverInterface == nullptr) {
    return RESULT_ERROR;
  }
  return m_pKoraDriverInterface->enableWol();
}

ResultCode KoraEFuseManager::readEfuseByte(uint32_t offset, uint32_t* value) {
  if (m_pKoraDriverInterface == nullptr) {
    return RESULT_ERROR;
  }
  return m_pKoraDriverInterface->readEfuseByte(offset, value);
}

ResultCode KoraEFuseManager::readEfuseWord(uint32_t offset, uint16_t* value, bool littleEndian) {
  *value = 0;
  uint32_t first = 0;
  ResultCode status = readEfuseByte(offset, &first);
  if (status != RESULT_OK) {
    return status;
  }
  uint32_t second = 0;
  status = readEfuseByte(offset + 1, &second);
  if (status != RESULT_OK) {
    return status;
  }
  // For example, bytes 0x34 then 0x12 give 0x1234 in little-endian order and 0x3412 in big-endian
  // order.
  const uint32_t word = littleEndian ? (second & 0xFF) * 256 + (first & 0xFF) : (first & 0xFF) * 256 + (second & 0xFF);
  *value = static_cast<uint16_t>(word);
  return RESULT_OK;
}

ResultCode KoraEFuseManager::ReadAllRegValuefromEFuse(uint8_t bytes[EFUSE_SIZE]) {
  // The bytes are read one driver call at a time. A failure stops at once, leaving earlier bytes
  // filled and later ones as the caller gave them.
  for (uint32_t offset = 0; offset < EFUSE_SIZE; ++offset) {
    uint32_t value = 0;
    const ResultCode status = readEfuseByte(offset, &value);
    if (status != RESULT_OK) {
      return status;
    }
    bytes[offset] = static_cast<uint8_t>(value & 0xFF);
  }
  return RESULT_OK;
}
