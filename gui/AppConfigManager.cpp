/*
 * Keeps one IniHelper_Win open on the configuration file for the single instance. initializeFrom
 * closes any file already open before opening the next, and readTabList reads from whichever file
 * is open then.
 */
#include "AppConfigManager.h"

#include "KoraUtility.h"

#include <memory>

AppConfigManager* AppConfigManager::getInstance() {
  static const std::unique_ptr<AppConfigManager> instance(new AppConfigManager());
  return instance.get();
}

int AppConfigManager::initialize() {
  return initializeFrom(getDirectoryOfPath(getModuleFilePath()) + L"config.ini");
}

int AppConfigManager::initializeFrom(const std::wstring& path) {
  release();
  return m_iniHelper.open(path.c_str(), false);
}

void AppConfigManager::release() { m_iniHelper.close(); }

int AppConfigManager::readTabList(std::vector<std::wstring>& names) {
  if (!m_iniHelper.isOpen()) {
    return 0; // no file: no names, and no profile read of an empty path
  }
  // The scan stops at the first empty value, so a file with tab1 and tab3 appends only tab1's
  // name.
  for (unsigned n = 1;; ++n) {
    const std::wstring key = L"tab" + std::to_wstring(n);
    std::wstring value;
    m_iniHelper.readString(L"TAB", key.c_str(), value);
    if (value.empty()) {
      return 0;
    }
    names.push_back(value);
  }
}
