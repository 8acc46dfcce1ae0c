// Which pages the main window shows, and in which order: the "TAB" section of
// "config.ini" beside the program (keys tab1, tab2, ... without a gap).
#pragma once
#include "IniHelper_Win.h"

#include <string>
#include <vector>

class AppConfigManager {
public:
  virtual ~AppConfigManager() = default;

  // The process-wide instance, created on first use and deleted at exit.
  static AppConfigManager* getInstance();

  // Opens "config.ini" in the program's directory; 0 when it is open, -1 when
  // it does not exist (every read then gives nothing).
  virtual int initialize();
  // Opens the given file instead; the same results.
  virtual int initializeFrom(const std::wstring& path);
  virtual void release();
  // Appends the page names in key order, up to the first missing or empty key;
  // always 0.
  virtual int readTabList(std::vector<std::wstring>& names);

  std::wstring filePath() { return m_iniHelper.getFilePath(); }

private:
  IniHelper_Win m_iniHelper;
};
