// The controller's loopback tests: external (through a loopback plug) and
// internal (inside the PHY) at 10, 100 and 1000 Mbps, the driver's diagnostic
// state around them, the PHY's remote loopback, an endless aging test and
// register checks. Progress and failures go to standard output.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "KoraDriverInterface.h"
#include "KoraTypes.h"

class KoraGMacManager;
class OstrelManager;
class EthernetLoopbackHelper;

class KoraLoopbackTester {
public:
  KoraLoopbackTester() = default;
  KoraLoopbackTester(const KoraLoopbackTester&) = delete;
  KoraLoopbackTester& operator=(const KoraLoopbackTester&) = delete;

  // Frees the adapter name only; the owner calls release first.
  virtual ~KoraLoopbackTester() = default;
  // Borrows the driver link and enters the driver's diagnostic state; the key
  // selects the capture adapter (the controller's friendly name).
  virtual int32_t initialize(KoraDriverInterface* driver, const char* adapterName);
  virtual void release();
  // Another program's test holds the controller: the driver's diagnostic
  // state is that test's now, and release leaves it as it is.
  void leaveDriverStateAlone() { m_leaveDriverState = true; }
  virtual int32_t externalLoopbackTest(uint32_t packets, uint32_t loops, bool verbose);
  virtual int32_t internalLoopbackTest(uint32_t packets, uint32_t loops, bool verbose);
  virtual int32_t getRemoteLoopback(bool* enabled, uint32_t* speed);
  virtual int32_t setRemoteLoopback(bool enable, uint32_t speed);
  virtual int32_t NotifyDriverLoopbackStatus(bool started);
  virtual int32_t externalLoopbackAtSpeed(uint32_t speed, uint32_t packets, bool verbose);
  virtual int32_t internalLoopbackAtSpeed(uint32_t speed, uint32_t packets, bool verbose);
  virtual int32_t agingLinkup(uint32_t speed, uint32_t count);
  virtual int32_t agingTest();
  // Also ends the external loopback: a partner links again afterwards.
  virtual int32_t setAutoNegotiation(bool verbose);
  virtual int32_t configExternalLoopback(uint32_t speed, bool verbose);
  virtual int32_t configInternalLoopback(uint32_t speed, bool verbose);
  virtual int32_t checkPhyExtReg(uint32_t extReg, uint32_t expected);
  virtual int32_t checkOstrelReg(uint32_t speed);
  virtual int32_t checkPhyReg(uint32_t reg, uint32_t expected);
  virtual int32_t checkGMacLinkStatus(uint32_t speed);
  virtual int32_t checkGMacReg(uint32_t address, uint32_t expected);
  // Any thread, while another runs a test: the test ends at its next frame or
  // link-wait poll (LOOPBACK_STOPPED), and no loopback is configured after the
  // request. What puts the controller back (NotifyDriverLoopbackStatus(false),
  // setAutoNegotiation, release) still runs. Holds until the next initialize.
  virtual void requestStop();

protected:
  KoraDriverInterface* m_pKoraDriverInterface = nullptr;
  KoraGMacManager* m_pKoraGMacManager = nullptr;
  OstrelManager* m_pOstrelManager = nullptr;
  EthernetLoopbackHelper* m_pEthernetLoopbackHelper = nullptr;
  std::string m_adapterName;
  std::atomic<bool> m_stopRequested{false};
  bool m_leaveDriverState = false;

private:
  // The configuration and frame test at one speed; the configuration's name for its failure line.
  int32_t loopbackAtSpeed(bool external, uint32_t speed, uint32_t packets, bool verbose);
  int32_t runFrames(uint32_t packets, uint32_t rounds, bool verbose);
  int32_t loopbackTest(bool external, uint32_t packets, uint32_t loops, bool verbose);
};
