// Per-controller LED service: the LED mode, and the LED configuration block
// that the eFuse can hold twice in a controller's life.
#pragma once
#include <cstdint>
#include <optional>

#include "BurnRefusal.h"
#include "KoraEFuseManager.h"
#include "KoraTypes.h"
#include "ResultCode.h"

// Where the block of the first and of the second burn lies in the eFuse.
constexpr uint32_t LED_CONFIG_FIRST_BLOCK_OFFSET = 0xD8;
constexpr uint32_t LED_CONFIG_SECOND_BLOCK_OFFSET = 0xAA;
constexpr uint32_t LED_CONFIG_BLOCK_SIZE = 40;
constexpr uint8_t LED_CONFIG_MAX_WRITES = 2;

// The steps of an LED block burn, in their order: the check that refuses a
// burn before anything is written, the LED mode, the block, and the read of
// the eFuse after it.
enum class LedBurnStep { None, Check, Mode, Burn, ReadBack };

class KoraLEDManager {
public:
  KoraLEDManager() = default;
  KoraLEDManager(const KoraLEDManager&) = delete;
  KoraLEDManager& operator=(const KoraLEDManager&) = delete;

  virtual ~KoraLEDManager();
  virtual ResultCode initialize(KoraEFuseManager* efuse);
  virtual void release();
  virtual ResultCode setLedMode(const uint8_t& mode);
  virtual ResultCode getLedMode(uint8_t* mode);
  virtual ResultCode setLedModeCustom();
  virtual ResultCode notSupported();
  // Checks the burn first (checkLedConfigBurn): a refused burn writes nothing,
  // the LED mode included. Callers still compare the write count with the maximum first.
  virtual ResultCode writeLedConfig(const LedConfig* config);
  // The same after a question that named `askedCount` blocks burned: refused
  // (WriteCountChanged) when another program has burned one since. Names the
  // step that failed (None on success) and, for a failed Check, why (a failed
  // read included): after a failed Burn LED mode 31 is burned and the block
  // is not; after a failed ReadBack the block was burned, but the eFuse could
  // not be read after it.
  virtual ResultCode writeLedConfig(const LedConfig* config, uint8_t askedCount, LedBurnStep* failedStep,
                                    BurnRefusal* why);
  // 0 when the block in force equals `config`; non-zero (a failure status or
  // a difference) otherwise. The two-argument form tells them apart.
  virtual int32_t compareLedConfig(const LedConfig* config);
  virtual uint8_t getMaxLedConfigWrites();
  // 0 while the LED mode is not custom: the LED area then holds patch items.
  virtual ResultCode getLedConfigWriteCount(uint8_t* count);
  virtual ResultCode readLedConfig(LedConfig* config);

  // Whether `config` can be burned now, before anything is: every value fits
  // 16 bits, not every value is 0 (a block that sets no bit is never
  // counted), the LED mode may become custom (no patch item in the LED area
  // while it is not), a block write is left and the bytes of the block it
  // would go to are blank (RESULT_NOT_APPLICABLE otherwise; a failed read
  // gives its status).
  // Holds the burn lock (KoraBurnScope), which reads the eFuse manager's
  // cache afresh when it is not held already.
  ResultCode checkLedConfigBurn(const LedConfig* config);
  // The same, telling why a burn is refused (RESULT_NOT_APPLICABLE).
  ResultCode checkLedConfigBurn(const LedConfig* config, BurnRefusal* why);
  // RESULT_OK with `same` set when the block in force was read; a failed read
  // (no block burned included) gives its status and leaves `same` alone.
  ResultCode compareLedConfig(const LedConfig* config, bool* same);

private:
  ResultCode burn(const LedConfig* config, std::optional<uint8_t> askedCount, LedBurnStep* failedStep,
                  BurnRefusal* why);
  // checkLedConfigBurn inside a burn's scope; a failed read is ReadFailed.
  ResultCode checkInScope(const LedConfig* config, std::optional<uint8_t> askedCount, BurnRefusal* why);
  ResultCode checkBlock(const LedConfig* config, std::optional<uint8_t> askedCount, BurnRefusal* why);

  KoraEFuseManager* m_pKoraEFuseManager = nullptr;
};
