// Shared pieces of the GUI tests: a page that records what the main window
// does to it, and a main window that reads a given tab configuration and can
// build such pages.
#pragma once
#include "AppConfigManager.h"
#include "CDialogBaseTab.h"
#include "CQZWinDialogDlg.h"
#include "DeviceCatalog.h"
#include "MessageBoxService.h"
#include "QtTranslation.h"
#include "UiHelpers.h"

#include <QApplication>
#include <QLabel>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct PageLog {
  std::wstring name;
  // What the pages of one window did, in order: "prepare <name>", "init <name>".
  std::shared_ptr<std::vector<std::wstring>> events;
  int languageUpdates = 0;
  bool initialised = false;
  bool canExit = true;
  bool destroyed = false;
  QString lastText;
};

class SpyPage : public CDialogBaseTab {
public:
  SpyPage(QWidget* parent, uint8_t deviceIndex, std::shared_ptr<PageLog> log)
      : CDialogBaseTab(parent, deviceIndex, 787, 480), m_log(std::move(log)), m_label(new QLabel(this)) {}
  ~SpyPage() override {
    WaitForWorkers();
    m_log->destroyed = true;
  }

  BOOL UpdateLanguage() override {
    ++m_log->languageUpdates;
    m_label->setText(loadText(IDS_REFRESH));
    m_log->lastText = m_label->text();
    return TRUE;
  }
  BOOL InitData() override {
    m_log->initialised = true;
    m_log->events->push_back(L"init " + m_log->name);
    return TRUE;
  }
  BOOL CanExit() override { return m_log->canExit; }

protected:
  void OnPrepareDevice() override { m_log->events->push_back(L"prepare " + m_log->name); }

private:
  std::shared_ptr<PageLog> m_log;
  QLabel* m_label;
};

class TestMainWindow : public CQZWinDialogDlg {
public:
  TestMainWindow(uint8_t deviceIndex, BOOL multiDevice, std::filesystem::path config, bool spyPages = true)
      : CQZWinDialogDlg(deviceIndex, multiDevice), m_config(std::move(config)), m_spyPages(spyPages) {}

  BOOL LoadConfig() override {
    AppConfigManager::getInstance()->initializeFrom(m_config.wstring());
    return TRUE;
  }

  CDialogBaseTab* CreatePage(const std::wstring& name) override {
    CDialogBaseTab* real = CQZWinDialogDlg::CreatePage(name);
    if (real == nullptr || !m_spyPages) {
      return real;
    }
    delete real;
    auto log = std::make_shared<PageLog>();
    log->name = name;
    log->events = events;
    logs.push_back(log);
    return new SpyPage(tabControl(), deviceIndex(), log);
  }

  std::vector<std::shared_ptr<PageLog>> logs;
  std::shared_ptr<std::vector<std::wstring>> events = std::make_shared<std::vector<std::wstring>>();

private:
  std::filesystem::path m_config;
  bool m_spyPages;
};

inline std::filesystem::path writeConfig(const std::filesystem::path& folder, const std::string& text) {
  const std::filesystem::path path = folder / "config.ini";
  std::ofstream(path) << text;
  return path;
}

// The state root's objects folder made a link to a folder beside it, which
// the named objects refuse: no lock (the test lock among them) can be made.
inline void linkObjectsElsewhere(const std::filesystem::path& stateRoot) {
  std::filesystem::remove_all(stateRoot / "objects");
  std::filesystem::create_directories(stateRoot / "elsewhere");
  std::filesystem::create_directory_symlink(stateRoot / "elsewhere", stateRoot / "objects");
}

inline const char* kAllPages =
    "[TAB]\ntab1=eFUSE\ntab2=PHY Template\ntab3=Package Counter\ntab4=Loopback Test\ntab5=LED Control\n";

// A page built as the main window builds one: its controls, its start, then
// its texts.
template <class PageT, class... Args> std::unique_ptr<PageT> builtPage(Args&&... constructorArguments) {
  auto page = std::make_unique<PageT>(std::forward<Args>(constructorArguments)...);
  page->Create();
  page->UpdateLanguage();
  return page;
}

// A page of the test's own on the controllers the catalog finds, built as the
// main window builds a page. closePage frees the page before the controller
// list it was given.
template <class PageT> class PageOnController {
protected:
  // The page of controller deviceIndex, through the page's own constructor.
  PageT& open(uint8_t deviceIndex = 0) { return openWith(nullptr, deviceIndex); }

  // A page opened before goes first, while the controllers it was given are there.
  template <class... Args> PageT& openWith(Args&&... constructorArguments) {
    m_page.reset();
    DeviceCatalog::current().initialize();
    m_page = builtPage<PageT>(std::forward<Args>(constructorArguments)...);
    return *m_page;
  }

  void closePage() {
    m_page.reset();
    DeviceCatalog::current().release();
  }

  std::unique_ptr<PageT> m_page;
};

// Restores the GUI thread's UI language (and Qt's own texts) when a test ends.
struct ThreadLanguageGuard {
  ~ThreadLanguageGuard() {
    SetThreadUILanguage(0);
    QtTranslation::follow(GetThreadUILanguage());
  }
};

// A session that a test ends ends with the test: boxes show again afterwards.
struct SessionEndGuard {
  ~SessionEndGuard() { MessageBoxService::setSessionEnded(false); }
};
