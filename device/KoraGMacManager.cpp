/*
 * Forwards GMAC register reads and writes to a borrowed driver interface, returning RESULT_ERROR
 * while none is set. initialize must come before any access, and release drops the pointer.
 * setReg8Bit0 is a read-modify-write built on readReg and writeReg. checkLinkup polls the link
 * status until its link bit is set, then compares the status's speed field with the requested
 * speed.
 */
#include "KoraGMacManager.h"

#include "PollWait.h"

ResultCode KoraGMacManager::initialize(KoraDriverInterface* driver) {
  if (driver == nullptr) {
    return RESULT_ERROR;
  }
  m_pKoraDriverInterface = driver;
  return RESULT_OK;
}

void KoraGMacManager::release() { m_pKoraDriverInterface = nullptr; }

ResultCode KoraGMacManager::readReg(uint32_t reg, uint32_t* value) {
  if (m_pKoraDriverInterface == nullptr) {
    return RESULT_ERROR;
  }
  return m_pKoraDriverInterface->readGMacReg(reg, value);
}

ResultCode KoraGMacManager::writeReg(uint32_t reg, uint32_t value) {
  if (m_pKoraDriverInterface == nullptr) {
    return RESULT_ERROR;
  }
  return m_pKoraDriverInterface->writeGMacReg(reg, value);
}

ResultCode KoraGMacManager::setReg8Bit0() {
  uint32_t value = 0;
  const ResultCode read = readReg(GMAC_REG_8, &value);
  if (read != RESULT_OK) {
    return read;
  }
  // The OR keeps every other bit of register 8 as it was read.
  return writeReg(GMAC_REG_8, value | GMAC_REG_8_BIT0);
}

ResultCode KoraGMacManager::checkLinkup(LinkSpeed speed, uint32_t timeoutMs, uint32_t pollMs) {
  uint32_t status = 0;
  const ResultCode polled = pollUntil(timeoutMs, pollMs, [&] { return readReg(GMAC_REG_LINK_STATUS, &status); },
                                      [&] { return (status & GMAC_LINK_UP) != 0; }, m_pLinkWaitStop);
  if (polled != RESULT_OK) {
    return polled;
  }
  return isSpeedMatched(speed, status) ? RESULT_OK : RESULT_SPEED_MISMATCH;
}

bool KoraGMacManager::isSpeedMatched(LinkSpeed speed, uint32_t status) {
  if (speed == SPEED_AUTO) {
    return true;
  }
  const std::optional<uint32_t> code = gmacSpeedCodeOf(speed);
  // A speed with no code (an empty optional) never matches, so checkLinkup gives
  // RESULT_SPEED_MISMATCH.
  return code && *code == gmacSpeedCode(status);
}
