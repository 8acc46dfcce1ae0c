#include "KoraLEDManager.h"

#include <algorithm>
#include <cstring>

#include "KoraBurnScope.h"

namespace {

// Where the write count looks for each burn. The first block lies on bytes
// 0xD8..0xFF: items 33..38 and the spare bytes 0xFC..0xFF. The second lies on
// bytes 0xAA..0xD1: the tail of item 25 and items 26..31. Item 32 (bytes
// 0xD2..0xD7), item 24 and the head of item 25 lie outside both blocks and no
// burn sets them (nor, while the mode is custom, anything else), so they change
// no count; they are read because the driver counts the same items 32..38 and
// 24..31, and the two must agree on which block is in force and where the next
// one goes.
constexpr uint8_t FIRST_BURN_LAST_ITEM = EFUSE_PATCH_ITEM_COUNT - 1;
constexpr uint8_t FIRST_BURN_FIRST_ITEM = 32;
constexpr uint8_t SECOND_BURN_LAST_ITEM = 31;
constexpr uint8_t SECOND_BURN_FIRST_ITEM = LED_AREA_FIRST_ITEM;

} // namespace

KoraLEDManager::~KoraLEDManager() {
  m_pKoraEFuseManager = nullptr;
}

ResultCode KoraLEDManager::initialize(KoraEFuseManager* efuse) {
  release();
  if (efuse == nullptr) {
    return RESULT_ERROR;
  }
  m_pKoraEFuseManager = efuse;
  return RESULT_OK;
}

void KoraLEDManager::release() {
  m_pKoraEFuseManager = nullptr;
}

ResultCode KoraLEDManager::setLedMode(const uint8_t& mode) {
  if (m_pKoraEFuseManager == nullptr) {
    return RESULT_ERROR;
  }
  uint8_t current = 0;
  const ResultCode status = m_pKoraEFuseManager->readLedMode(&current);
  if (status != RESULT_OK) {
    return status;
  }
  if (current == mode) {
    return RESULT_OK;
  }
  return m_pKoraEFuseManager->writeLedMode(mode);
}

ResultCode KoraLEDManager::getLedMode(uint8_t* mode) {
  if (m_pKoraEFuseManager == nullptr) {
    return RESULT_ERROR;
  }
  return m_pKoraEFuseManager->readLedMode(mode);
}

ResultCode KoraLEDManager::setLedModeCustom() {
  return setLedMode(LED_MODE_CUSTOM);
}

ResultCode KoraLEDManager::notSupported() {
  return RESULT_NOT_APPLICABLE;
}

ResultCode KoraLEDManager::writeLedConfig(const LedConfig* config) {
  LedBurnStep failedStep = LedBurnStep::None;
  BurnRefusal why;
  return burn(config, std::nullopt, &failedStep, &why);
}

ResultCode KoraLEDManager::writeLedConfig(const LedConfig* config, uint8_t askedCount, LedBurnStep* failedStep,
                                          BurnRefusal* why) {
  return burn(config, askedCount, failedStep, why);
}

ResultCode KoraLEDManager::burn(const LedConfig* config, std::optional<uint8_t> askedCount, LedBurnStep* failedStep,
                                BurnRefusal* why) {
  *failedStep = LedBurnStep::Check;
  *why = BurnRefusal();
  if (m_pKoraEFuseManager == nullptr) {
    return RESULT_ERROR;
  }
  const KoraBurnScope burnScope(*m_pKoraEFuseManager);
  if (burnScope.status() != RESULT_OK) {
    *why = burnScope.refusal();
    return burnScope.status();
  }
  // The mode goes to custom before the block is burned, so everything that
  // could refuse the block is checked before the mode is.
  ResultCode status = checkInScope(config, askedCount, why);
  if (status != RESULT_OK) {
    return status;
  }
  *failedStep = LedBurnStep::Mode;
  status = setLedModeCustom();
  if (status != RESULT_OK) {
    return status;
  }
  *failedStep = LedBurnStep::Burn;
  status = m_pKoraEFuseManager->writeLedConfig(config);
  if (status != RESULT_OK) {
    return status;
  }
  // The write count reads items 24..38 from the cache.
  *failedStep = LedBurnStep::ReadBack;
  status = m_pKoraEFuseManager->refreshEFuse();
  if (status != RESULT_OK) {
    return status;
  }
  *failedStep = LedBurnStep::None;
  return RESULT_OK;
}

int32_t KoraLEDManager::compareLedConfig(const LedConfig* config) {
  bool same = false;
  const ResultCode status = compareLedConfig(config, &same);
  if (status != RESULT_OK) {
    return status;
  }
  return same ? 0 : 1;
}

ResultCode KoraLEDManager::compareLedConfig(const LedConfig* config, bool* same) {
  LedConfig inForce;
  const ResultCode status = readLedConfig(&inForce);
  if (status != RESULT_OK) {
    return status;
  }
  *same = std::memcmp(inForce.values, config->values, sizeof(inForce.values)) == 0;
  return RESULT_OK;
}

ResultCode KoraLEDManager::checkLedConfigBurn(const LedConfig* config) {
  BurnRefusal why;
  return checkLedConfigBurn(config, &why);
}

ResultCode KoraLEDManager::checkLedConfigBurn(const LedConfig* config, BurnRefusal* why) {
  *why = BurnRefusal();
  if (m_pKoraEFuseManager == nullptr) {
    return RESULT_ERROR;
  }
  const KoraBurnScope burnScope(*m_pKoraEFuseManager);
  if (burnScope.status() != RESULT_OK) {
    *why = burnScope.refusal();
    return burnScope.status();
  }
  return checkInScope(config, std::nullopt, why);
}

ResultCode KoraLEDManager::checkInScope(const LedConfig* config, std::optional<uint8_t> askedCount, BurnRefusal* why) {
  const ResultCode status = checkBlock(config, askedCount, why);
  if (status != RESULT_OK && status != RESULT_NOT_APPLICABLE) {
    why->reason = BurnRefusal::Reason::ReadFailed;
  }
  return status;
}

ResultCode KoraLEDManager::checkBlock(const LedConfig* config, std::optional<uint8_t> askedCount, BurnRefusal* why) {
  for (const uint32_t value : config->values) {
    if (value > 0xFFFF) {
      why->reason = BurnRefusal::Reason::ValueTooWide;
      return RESULT_NOT_APPLICABLE; // a block holds 16-bit words
    }
  }
  // The write count finds a block by the bits it set, and it reads every byte
  // of either block's place: a block sets a bit it can see exactly when one of
  // its values is not 0. An all-zero block would burn LED mode 31 and nothing
  // the count sees: no block in force, the defaults still on, items 24..38 lost.
  if (std::ranges::all_of(config->values, [](uint32_t value) { return value == 0; })) {
    why->reason = BurnRefusal::Reason::BlockSetsNoBit;
    return RESULT_NOT_APPLICABLE;
  }
  // The burn makes the LED mode custom, which patch items in the LED area forbid.
  ResultCode status = m_pKoraEFuseManager->checkLedModeCustomBurn();
  if (status != RESULT_OK) {
    if (status == RESULT_NOT_APPLICABLE) {
      *why = m_pKoraEFuseManager->explainLedAreaUse();
    }
    return status;
  }
  uint8_t count = 0;
  status = getLedConfigWriteCount(&count);
  if (status != RESULT_OK) {
    return status;
  }
  // The user agreed to a burn with the writes left as they were asked about;
  // after another program's burn this one may be the last, unasked.
  if (askedCount && count != *askedCount) {
    why->reason = BurnRefusal::Reason::WriteCountChanged;
    return RESULT_NOT_APPLICABLE;
  }
  if (count >= getMaxLedConfigWrites()) {
    return RESULT_NOT_APPLICABLE;
  }
  // Patch items burned over the block's place would merge with it.
  const uint32_t start = count == 0 ? LED_CONFIG_FIRST_BLOCK_OFFSET : LED_CONFIG_SECOND_BLOCK_OFFSET;
  for (uint32_t offset = start; offset < start + LED_CONFIG_BLOCK_SIZE; ++offset) {
    uint32_t value = 0;
    status = m_pKoraEFuseManager->readEfuseByte(offset, &value);
    if (status != RESULT_OK) {
      return status;
    }
    if (value != 0) {
      why->reason = BurnRefusal::Reason::BlockPlaceUsed;
      return RESULT_NOT_APPLICABLE;
    }
  }
  return RESULT_OK;
}

uint8_t KoraLEDManager::getMaxLedConfigWrites() {
  return LED_CONFIG_MAX_WRITES;
}

ResultCode KoraLEDManager::getLedConfigWriteCount(uint8_t* count) {
  *count = 0;
  if (m_pKoraEFuseManager == nullptr) {
    return RESULT_ERROR;
  }
  bool blocks = false;
  const ResultCode mode = m_pKoraEFuseManager->readLedAreaHoldsBlocks(&blocks);
  if (mode != RESULT_OK) {
    return mode;
  }
  if (!blocks) {
    return RESULT_OK; // what the LED area holds are patch items
  }
  for (uint32_t offset = EFUSE_SIZE - 1; offset >= EFUSE_SPARE_BYTES_FIRST; --offset) {
    uint32_t value = 0;
    const ResultCode status = m_pKoraEFuseManager->readEfuseByte(offset, &value);
    if (status != RESULT_OK) {
      return status;
    }
    if (value != 0) {
      *count = 1;
      break;
    }
  }
  if (*count == 0) {
    for (int item = FIRST_BURN_LAST_ITEM; item >= FIRST_BURN_FIRST_ITEM; --item) {
      if (!m_pKoraEFuseManager->isPatchItemFree(static_cast<uint8_t>(item))) {
        *count = 1;
        break;
      }
    }
  }
  for (int item = SECOND_BURN_LAST_ITEM; item >= SECOND_BURN_FIRST_ITEM; --item) {
    if (!m_pKoraEFuseManager->isPatchItemFree(static_cast<uint8_t>(item))) {
      ++*count;
      break;
    }
  }
  return RESULT_OK;
}

ResultCode KoraLEDManager::readLedConfig(LedConfig* config) {
  uint8_t count = 0;
  ResultCode status = getLedConfigWriteCount(&count);
  if (status != RESULT_OK) {
    return status;
  }
  if (count == 0) {
    return RESULT_NOT_APPLICABLE;
  }
  const uint32_t start = count == 1 ? LED_CONFIG_FIRST_BLOCK_OFFSET : LED_CONFIG_SECOND_BLOCK_OFFSET;
  // The block holds the Disable group first and S0 last.
  for (uint32_t word = 0; word < LED_GROUP_COUNT * LED_REGISTERS_PER_GROUP; ++word) {
    uint16_t value = 0;
    status = m_pKoraEFuseManager->readEfuseWord(start + 2 * word, &value, true);
    if (status != RESULT_OK) {
      return status;
    }
    const uint32_t group = LED_GROUP_COUNT - 1 - word / LED_REGISTERS_PER_GROUP;
    config->at(group, word % LED_REGISTERS_PER_GROUP) = value;
  }
  return RESULT_OK;
}
