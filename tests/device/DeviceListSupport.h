// Shapes the virtual machine's device list for the device-list tests.
#pragma once
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "DeviceList.h"
#include "ScopedEnv.h"
#include "StateStore.h"
#include "StoredController.h"

namespace devlist {

// Builds a ROOT-enumerated entry whose every text property embeds name, so a test can find it and
// check each getter; name L"7" gives instance ID ROOT\TEST\7 and driver version 1.0.7. Without
// hardwareIds, the single ID ROOT\name is used.
inline qzsim::DeviceEntry ordinary(const std::wstring& name, std::vector<std::wstring> hardwareIds = {}) {
  qzsim::DeviceEntry entry;
  entry.instanceId = L"ROOT\\TEST\\" + name;
  entry.enumerator = L"ROOT";
  entry.className = L"System";
  entry.hardwareIds = hardwareIds.empty() ? std::vector<std::wstring>{L"ROOT\\" + name} : std::move(hardwareIds);
  entry.description = L"Description of " + name;
  entry.friendlyName = L"Friendly " + name;
  entry.location = L"Location of " + name;
  entry.driverVersion = L"1.0." + name;
  return entry;
}

// Any status other than Ok becomes an exception, so a test never goes on with a list that was not
// shaped; atFront is passed through unchanged.
inline void add(std::vector<qzsim::DeviceEntry> devices, bool atFront = false) {
  if (qzsim::DeviceList::addOrdinaryDevices(std::move(devices), atFront) != qzsim::SimStatus::Ok) {
    throw std::runtime_error("cannot add ordinary devices");
  }
}

// A fresh machine with `count` factory controllers.
inline void makeControllers(int count) {
  // Unlike editController, this opens the store without openInitialized and calls
  // initialize(count) itself; a false result becomes an exception carrying the session's error.
  qzsim::StateStore::Session session = qzsim::StateStore().open();
  if (!session.initialize(count)) {
    throw std::runtime_error(session.error());
  }
}

using qztest::editController;

inline qzsim::ControllerState controller(int id) { return qztest::loadController(id); }

// The debug-output channel of this process, sent to a file for one test.
class DebugLog {
public:
  // m_file is declared first, so the environment variable is set from a path that is already
  // built; the ScopedEnv keeps it set for this object's life.
  explicit DebugLog(std::filesystem::path file)
      : m_file(std::move(file)), m_setting("QZ6295_DEBUG_LOG", m_file.c_str()) {}
  // Reads the whole file on each call; a missing file gives an empty string.
  std::string text() const {
    std::ifstream in(m_file);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }

private:
  std::filesystem::path m_file;
  qztest::ScopedEnv m_setting;
};

} // namespace devlist
