// The window of one controller: a header with the controller's texts beside
// the logo, the pages named in the tab configuration, a back button when
// several controllers were found, and the Setting / Language menu that
// switches every text at run time.
#pragma once
#include "DialogGeometry.h"
#include "DialogLayoutResizer.h"
#include "qz/win32.h"

#include <QDialog>
#include <QString>
#include <string>
#include <cstdint>
#include <utility>
#include <thread>
#include <vector>

class CDialogBaseTab;
class CQZWinDialogDlgAutoProxy;
class QAction;
class QActionGroup;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QScrollBar;
class QTabBar;

class CQZWinDialogDlg : public QDialog {
  Q_OBJECT
public:
  static constexpr UINT kAboutCommand = 0x10;
  static constexpr UINT kLanguageEnglish = 32772;
  static constexpr UINT kLanguageSimplified = 32779;
  static constexpr UINT kLanguageTraditional = 32787;
  static constexpr UINT kFirstLanguageCommand = 32772;
  static constexpr UINT kLastLanguageCommand = 32787;
  // The strip of the tab headers above the pages.
  static constexpr int kTabStripHeight = 20;

  CQZWinDialogDlg(uint8_t deviceIndex, BOOL multiDevice, QWidget* parent = nullptr);
  ~CQZWinDialogDlg() override;

  // Initialises the window and runs it modally: IDOK from the back button,
  // IDCANCEL when it was closed.
  int DoModal();
  // Runs the window modally (after its initialisation).
  int exec() override;
  // The window's initialisation, run once (DoModal runs it).
  BOOL OnInitDialog();

  virtual BOOL SetDeviceIndex(uint8_t index);
  virtual void InitLanguageMenu();
  virtual void ShowDeviceInfo();
  virtual void InitBackButton();
  virtual void CreateTabPages();
  virtual void ApplyCurrentLanguage();
  virtual void InitScrollBars();
  virtual void UpdateScrollBars();
  virtual void LayoutPages();
  virtual void ShowPage(int index);
  virtual BOOL LoadConfig();
  virtual BOOL SetLanguage(WORD primary, WORD sub);
  // The page object for a page name of the tab configuration (exact match),
  // parented to the tab control; null for a name that matches no page.
  virtual CDialogBaseTab* CreatePage(const std::wstring& name);

  void OnMenuLanguage(UINT id);
  void OnSysCommand(UINT id);
  void OnOK();
  void OnCancel();
  void OnBnClickedButtonBack();
  void OnVScroll(int code, int position);
  void OnHScroll(int code, int position);

  // What tests and the pages' owner look at.
  uint8_t deviceIndex() const { return m_nDeviceIndex; }
  BOOL multiDevice() const { return m_bMultiDevice; }
  const std::vector<std::pair<QString, CDialogBaseTab*>>& tabPages() const { return m_tabPages; }
  QTabBar* tabBar() const { return m_tabBar; }
  QFrame* tabControl() const { return m_tabCtrl; }
  QMenuBar* windowMenuBar() const { return m_menuBar; }
  QMenu* settingMenu() const { return m_pSettingMenu; }
  QMenu* languageMenu() const { return m_pLanguageMenu; }
  QAction* languageAction(UINT id) const;
  QAction* aboutAction() const { return m_aboutAction; }
  QLabel* deviceHeader() const { return m_staticDeviceInfo; }
  QLabel* logo() const { return m_logo; }
  QPushButton* backButton() const { return m_btnBack; }
  QScrollBar* verticalBar() const { return m_vScrollBar; }
  QScrollBar* horizontalBar() const { return m_hScrollBar; }
  const DialogGeometry::ScrollInfo& verticalInfo() const { return m_vInfo; }
  const DialogGeometry::ScrollInfo& horizontalInfo() const { return m_hInfo; }
  QWidget* clientArea() const { return m_viewport; }
  QWidget* content() const { return m_content; }
  int scrollOffsetX() const { return m_nScrollOffsetX; }
  int scrollOffsetY() const { return m_nScrollOffsetY; }
  QSize initialClientSize() const { return m_rcInitialClient; }
  CQZWinDialogDlgAutoProxy* autoProxy() const { return m_pAutoProxy; }
  void setAutoProxy(CQZWinDialogDlgAutoProxy* proxy) { m_pAutoProxy = proxy; }

  // The size limits on a screen of the given logical DPI and pixel ratio, in
  // device-independent pixels.
  static QSize minimumSizeFor(double devicePixelRatio);
  static QSize maximumSizeFor(double logicalDpiX, double logicalDpiY, double devicePixelRatio);

  // The session ends under the program: what the pages run stops (a test
  // mode too, which the close button would be refused for), then the window
  // closes as by its close button, without asking the page; called inside a
  // loop nested in the window's own, once that loop has returned.
  void EndSession();

protected:
  void accept() override;
  void reject() override;
  void done(int result) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BuildControls();
  void ApplySizeLimits();
  void FitToScreen();
  void OnSize();
  void CheckLanguageItem(UINT id);
  // Closes the window unless askPage and the selected page keeps it open.
  void CloseIfAllowed(int result, bool askPage);
  // Inside an event loop that runs within the window's own modal loop.
  bool InNestedLoop() const;
  void StartPreparingPages();
  void FinishPreparingPages();
  void WaitForPageWorkers();
  void ReleasePages();
  QSize CurrentClientSize() const;
  void ScrollBarAction(QScrollBar* bar, int action, bool vertical);
  void ScrollIntoView(const QWidget* control);
  // The part of control that shows its focus: a tab bar's current tab, else all of it.
  QRect FocusedPart(const QWidget* control) const;

  uint8_t m_nDeviceIndex;
  std::vector<std::pair<QString, CDialogBaseTab*>> m_tabPages;
  // The other pages' start requests, running while the window finishes its start.
  std::jthread m_preparingPages;
  BOOL m_bMultiDevice;
  CQZWinDialogDlgAutoProxy* m_pAutoProxy = nullptr;
  DialogLayoutResizer m_layoutResizer;

  QMenuBar* m_menuBar = nullptr;
  QMenu* m_settingMenuBuilt = nullptr;
  QMenu* m_languageMenuBuilt = nullptr;
  QActionGroup* m_languageGroup = nullptr;
  QAction* m_aboutAction = nullptr;
  QMenuBar* m_pMenuBar = nullptr;
  QMenu* m_pSettingMenu = nullptr;
  QMenu* m_pLanguageMenu = nullptr;

  QWidget* m_viewport = nullptr;
  QWidget* m_content = nullptr;
  QPushButton* m_btnBack = nullptr;
  QLabel* m_staticDeviceInfo = nullptr;
  QLabel* m_logo = nullptr;
  QFrame* m_tabCtrl = nullptr;
  QTabBar* m_tabBar = nullptr;
  QScrollBar* m_vScrollBar = nullptr;
  QScrollBar* m_hScrollBar = nullptr;

  DialogGeometry::ScrollInfo m_vInfo;
  DialogGeometry::ScrollInfo m_hInfo;
  QSize m_rcInitialClient;
  QSize m_rcInitialWindow;
  int m_nScrollOffsetX = 0;
  int m_nScrollOffsetY = 0;
  // How often a session's end looks again whether the loops nested in the
  // window's own have returned.
  static constexpr int kNestedLoopRetryMs = 20;
  // The level of the window's own modal loop while it runs, else -1.
  int m_nOwnLoopLevel = -1;
  bool m_bInitialised = false;
  bool m_bLayingOut = false;
  QMetaObject::Connection m_focusFollower;
};
