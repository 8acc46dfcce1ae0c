// Per-controller LED service: the LED mode, and the LED configuration block
// that the eFuse can hold twice in a controller's life.
#pragma once
#include <cstdint>

#include "KoraEFuseManager.h"
#include "KoraTypes.h"
#include "ResultCode.h"

// Where the block of the first and of the second burn lies in the eFuse.
constexpr uint32_t LED_CONFIG_FIRST_BLOCK_OFFSET = 0xD8;
constexpr uint32_t LED_CONFIG_SECOND_BLOCK_OFFSET = 0xAA;
constexpr uint32_t LED_CONFIG_BLOCK_SIZE = 40;
constexpr uint8_t LED_CONFIG_MAX_WRITES = 2;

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
  // Burns whenever asked: callers compare the write count with the maximum first.
  virtual ResultCode writeLedConfig(const LedConfig* config);
  // 0 when the block in force equals `config`; non-zero (a failure status or
  // a difference) otherwise.
  virtual int32_t compareLedConfig(const LedConfig* config);
  virtual uint8_t getMaxLedConfigWrites();
  virtual ResultCode getLedConfigWriteCount(uint8_t* count);
  virtual ResultCode readLedConfig(LedConfig* config);

private:
  KoraEFuseManager* m_pKoraEFuseManager = nullptr;
};
