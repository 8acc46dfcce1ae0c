// Per-controller gateway to the one-time-programmable eFuse: the table of 39
// patch items (cached), the values burned beside it and the raw bytes.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "BurnRefusal.h"
#include "KoraDriverInterface.h"
#include "KoraRegisters.h"
#include "KoraTypes.h"
#include "ResultCode.h"

// The values of the fixed configurations delivered as patch items; their
// registers, and the device-stability value, are in KoraRegisters.h.
constexpr uint32_t POWER_OPTIMIZATION_VALUE_FIRST = 0x7FF41;
constexpr uint32_t POWER_OPTIMIZATION_VALUE_MIDDLE = 0x474811;
constexpr uint32_t POWER_OPTIMIZATION_VALUE_LAST = 0x7FF40;
// Burned for GMAC_REG_LINK_STATUS.
constexpr uint32_t LED_INITIAL_VALUE = 0x16;
// While the LED mode is custom, items from here on lie under the LED blocks.
constexpr uint8_t LED_AREA_FIRST_ITEM = 24;
// The patch items a burn of a MAC address, or of the subsystem IDs, takes.
constexpr unsigned MAC_ADDRESS_ITEM_COUNT = 2;
constexpr unsigned SUBSYSTEM_ID_ITEM_COUNT = 1;

class KoraEFuseManager {
public:
  KoraEFuseManager() = default;
  KoraEFuseManager(const KoraEFuseManager&) = delete;
  KoraEFuseManager& operator=(const KoraEFuseManager&) = delete;

  virtual ~KoraEFuseManager();
  virtual ResultCode initialize(KoraDriverInterface* driver);
  virtual void release();

  // The controller's burn lock (KoraBurnLock), which every burn here and in
  // the LED and patch managers holds through a KoraBurnScope; callers whose
  // own check comes before the burn hold a scope across both.
  void setBurnLockName(const std::wstring& name) { m_burnLockName = name; }
  const std::wstring& burnLockName() const { return m_burnLockName; }

  // Patch-item table. A "position" is a place in the cache, an "index" the
  // number of an eFuse item; they agree whenever the cache is complete.
  // While the LED mode is custom, items 24..38 hold the LED blocks: the
  // lookups, counts and adds then see items 0..23 only. The cache, and the
  // operations that answer by position, keep the whole table (the LED manager
  // reads the traces of its blocks there).
  virtual ResultCode refreshEFuse();
  virtual ResultCode ReadEFusePatchItems(std::vector<PatchItem>& items);
  virtual ResultCode getPatchItem(uint8_t position, uint32_t* address, uint32_t* value);
  // Refuses an item the cache knows to be used (RESULT_NOT_APPLICABLE, no
  // request); a successful write within the cache updates the cached item.
  virtual ResultCode writePatchItem(uint8_t index, uint32_t address, uint32_t value);
  virtual uint8_t countFreePatchItems();
  virtual bool hasFreePatchItem();
  virtual bool isPatchItemFree(uint8_t position);
  virtual ResultCode findFreePatchItem(uint8_t* index);
  virtual ResultCode getPatchItemByAddress(uint32_t address, PatchItem* item);
  virtual int32_t findPatchItem(uint32_t address, uint32_t value);
  virtual int32_t findPatchItem(uint32_t address);
  virtual bool hasPatchItem(uint32_t address, uint32_t value);
  virtual bool hasPatchItem(uint32_t address);
  virtual ResultCode addPatchItem(uint32_t address, uint32_t value);

  // Patch configurations.
  virtual bool isDeviceStabilityApplied();
  virtual ResultCode findDeviceStabilityItem(uint8_t* index);
  virtual ResultCode addDeviceStabilityItem();
  virtual bool hasDeviceStabilitySolution();
  virtual bool isPowerOptimizationApplied();
  virtual ResultCode findPowerOptimizationItems(uint8_t* index);
  virtual ResultCode addPowerOptimizationItems();
  virtual bool isLedInitialApplied();
  virtual ResultCode findLedInitialItem(uint8_t* index);
  virtual ResultCode addLedInitialItem();
  virtual bool hasAllOnesPatchItem();

  // Values.
  virtual bool isValidMacAddress(const uint8_t mac[6]);
  virtual ResultCode readMacAddress(uint8_t mac[6]);
  // The MAC address and subsystem ID writes read the table afresh and are
  // refused (RESULT_NOT_APPLICABLE, no write request) while a free item lies
  // below the newest item of a register they write: the driver would put the
  // new item there, under the one in force. The forms with `why` tell why a
  // write failed, as far as the eFuse tells: the burn scope's own refusal (a
  // table it could not read), else what the table as read says.
  virtual ResultCode writeMacAddress(const uint8_t mac[6]);
  virtual ResultCode writeMacAddress(const uint8_t mac[6], BurnRefusal* why);
  virtual ResultCode readPciInfo(uint32_t* subsystemDeviceId, uint32_t* subsystemVendorId);
  virtual ResultCode readPciInfo(uint32_t* subsystemDeviceId, uint32_t* subsystemVendorId, uint32_t* revisionId);
  virtual ResultCode writePciInfo(const uint32_t* subsystemDeviceId, const uint32_t* subsystemVendorId);
  virtual ResultCode writePciInfo(const uint32_t* subsystemDeviceId, const uint32_t* subsystemVendorId,
                                  BurnRefusal* why);
  virtual ResultCode writePciInfo(const uint32_t* subsystemDeviceId, const uint32_t* subsystemVendorId,
                                  const uint32_t* revisionId);
  virtual ResultCode readLedMode(uint8_t* mode);
  virtual ResultCode writeLedMode(uint8_t mode);
  virtual bool isLedModeCustom();
  virtual ResultCode setLedModeCustom();
  virtual ResultCode writeLedConfig(const LedConfig* config);
  virtual ResultCode notSupported();
  virtual ResultCode readWolStatus(bool* enabled);
  virtual ResultCode writeWolStatus(bool enable);
  virtual ResultCode readEfuseByte(uint32_t offset, uint32_t* value);
  virtual ResultCode readEfuseWord(uint32_t offset, uint16_t* value, bool littleEndian);
  virtual ResultCode ReadAllRegValuefromEFuse(uint8_t bytes[EFUSE_SIZE]);

  // How many items, from item 0 on, are patch items: the whole cache, but
  // items 0..23 only while the LED mode is custom or unknown.
  uint8_t getPatchItemCount() const;
  // The newest items for the MAC address's two registers (RESULT_ERROR unless both are found).
  ResultCode findMacAddressItems(uint8_t* first, uint8_t* second);
  // The newest item for the PCI subsystem IDs (RESULT_ERROR when there is none).
  ResultCode findPciInfoItem(uint8_t* index);

  // The LED area: while the LED mode is not custom, items 24..38 are patch
  // items and no LED block was ever burned (a burn sets the mode first, and
  // its bits never clear). Reads the mode afresh: `blocks` is whether items
  // 24..38 hold LED blocks.
  ResultCode readLedAreaHoldsBlocks(bool* blocks);
  // Whether the LED mode may become custom: RESULT_OK when it is custom
  // already or nothing in the LED area is used (items 24..38 free, bytes
  // 0xFC..0xFF blank); RESULT_NOT_APPLICABLE when the mode would turn used
  // patch items into LED blocks; a failed read gives its status. writeLedMode
  // checks it before it burns mode 31. Holds the burn lock (KoraBurnScope).
  ResultCode checkLedModeCustomBurn();

  // Why the eFuse refuses a MAC address (two items) or subsystem ID (one item)
  // burn, as the cache tells after the burn's own refresh: a free item below
  // the item in force, or too few free items; None when it tells neither
  // (also while the cache or the LED mode is unknown). A table that could not
  // be read is the burn's scope's to tell (the writes with `why`).
  BurnRefusal explainMacAddressBurn() const;
  BurnRefusal explainPciInfoBurn() const;
  // What keeps the LED mode from becoming custom, as the cache tells: the
  // patch items in the LED area, else the bytes after the table.
  BurnRefusal explainLedAreaUse() const;
  // While the LED mode is not custom, a patch item is used in the LED area
  // (items 24..38), as of the last refresh: no LED block can be burned any
  // more. False while the mode is custom or unknown.
  bool ledAreaHoldsPatchItems() const;
  // The status of the last read of the LED mode (refresh or mode burn).
  ResultCode ledModeReadStatus() const { return m_ledModeStatus; }
  // The free patch items as of the last complete refresh (RESULT_ERROR while
  // the cache or the LED mode is unknown).
  ResultCode countFreePatchItemsKnown(uint8_t* count) const;

  // What a burn of `newItems` patch items (a MAC address two, subsystem IDs
  // one) will leave, told before the burn from the cache: the driver puts
  // them into the lowest free items. So a caller that held the burn's scope
  // knows it without reading the eFuse after the burn.
  struct ItemBurnOutlook {
    bool known = false;         // the cache and the LED mode were read whole
    uint8_t freeAfter = 0;      // free patch items after the burn
    bool takesLedArea = false;  // the burn puts the first patch item into the LED area
  };
  ItemBurnOutlook outlookAfterItemBurn(unsigned newItems) const;

private:
  // A MAC address or subsystem ID burn of `neededItems` items under its own
  // scope: refused as checkNewItemsOverride says, else `write`; on failure
  // `why` is the scope's refusal or what the table as read tells.
  ResultCode burnItems(std::initializer_list<uint32_t> registers, unsigned neededItems,
                       const std::function<ResultCode()>& write, BurnRefusal* why);
  BurnRefusal explainItemBurn(std::initializer_list<uint32_t> registers, unsigned neededItems) const;
  // The driver puts a MAC address or subsystem IDs into the lowest free items,
  // and the newest item of a register is the one in force: while a free item
  // lies below the newest item of one of `registers`, a new item could land
  // there and never take effect (a MAC address would be half old, half new),
  // so RESULT_NOT_APPLICABLE. Which of the MAC address's two registers the
  // driver puts first is its own choice, so every one of them is checked
  // against the lowest free item. Answers from the cache, which the burn's
  // scope has read afresh.
  ResultCode checkNewItemsOverride(std::initializer_list<uint32_t> registers);
  // The cached items that are patch items in the LED mode last read or burned.
  std::span<const PatchItem> patchItems() const;
  void takeLedMode(ResultCode readStatus, uint8_t mode);
  void rereadLedMode();
  ResultCode checkLedAreaBlank();

  KoraDriverInterface* m_pKoraDriverInterface = nullptr;
  std::vector<PatchItem> m_patchItems;
  // The LED mode as of the last refresh or mode burn. Unread, it leaves the
  // lookups items 0..23 (patch items in every mode) and the adds nothing.
  ResultCode m_ledModeStatus = RESULT_ERROR;
  size_t m_patchItemCount = LED_AREA_FIRST_ITEM;
  std::wstring m_burnLockName;
};
