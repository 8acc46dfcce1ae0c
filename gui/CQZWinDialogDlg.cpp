#include "CQZWinDialogDlg.h"

#include "AppConfigManager.h"
#include "BuiltinPictures.h"
#include "CAboutDlg.h"
#include "CDialogBaseTab.h"
#include "CDialogLEDControl.h"
#include "CDialogLoopback.h"
#include "CDialogPHYTemplateTab.h"
#include "CDialogPackageCounter.h"
#include "CDialogRegDump.h"
#include "CQZWinDialogDlgAutoProxy.h"
#include "DeviceCatalog.h"
#include "KoraUtility.h"
#include "QtTranslation.h"
#include "StringTable.h"
#include "TextFit.h"
#include "UiHelpers.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFrame>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <system_error>
#include <thread>

namespace {

using DialogGeometry::dialogRect;


struct PageKind {
  const wchar_t* name;
  std::function<CDialogBaseTab*(QWidget*, uint8_t)> create;
};

template <typename Page> CDialogBaseTab* makePage(QWidget* parent, uint8_t index) { return new Page(parent, index); }

const std::vector<PageKind>& pageKinds() {
  static const std::vector<PageKind> kinds = {
      {L"eFUSE", makePage<CDialogRegDump>},
      {L"PHY Template", makePage<CDialogPHYTemplateTab>},
      {L"Package Counter", makePage<CDialogPackageCounter>},
      {L"Loopback Test", makePage<CDialogLoopback>},
      {L"LED Control", makePage<CDialogLEDControl>},
  };
  return kinds;
}

int scrollCodeOf(int action) {
  switch (action) {
  case QAbstractSlider::SliderSingleStepSub:
    return DialogGeometry::kLineUp;
  case QAbstractSlider::SliderSingleStepAdd:
    return DialogGeometry::kLineDown;
  case QAbstractSlider::SliderPageStepSub:
    return DialogGeometry::kPageUp;
  case QAbstractSlider::SliderPageStepAdd:
    return DialogGeometry::kPageDown;
  case QAbstractSlider::SliderMove:
    return DialogGeometry::kThumbTrack;
  case QAbstractSlider::SliderToMinimum:
    return DialogGeometry::kTop;
  case QAbstractSlider::SliderToMaximum:
    return DialogGeometry::kBottom;
  default:
    return DialogGeometry::kEndScroll;
  }
}

void applyInfo(QScrollBar* bar, const DialogGeometry::ScrollInfo& info) {
  const QSignalBlocker block(bar);
  bar->setRange(info.nMin, std::max(info.nMin, info.maxPosition()));
  bar->setPageStep(info.nPage);
  bar->setSingleStep(1);
  bar->setValue(info.nPos);
}

} // namespace

CQZWinDialogDlg::CQZWinDialogDlg(uint8_t deviceIndex, BOOL multiDevice, QWidget* parent)
    : QDialog(parent), m_nDeviceIndex(deviceIndex), m_bMultiDevice(multiDevice) {
  debugLog({L"CQZWinDialogDlg", L"CQZWinDialogDlg"}, L"start.");
  setWindowTitle(QStringLiteral("Kelvarine Netvise"));
  setWindowIcon(BuiltinPictures::icon(QStringLiteral("icon.png")));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setSizeGripEnabled(false);
  BuildControls();
  qApp->installEventFilter(this);
  m_focusFollower = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (now != nullptr && m_content->isAncestorOf(now)) {
      ScrollIntoView(now);
    }
  });
}

CQZWinDialogDlg::~CQZWinDialogDlg() {
  qApp->removeEventFilter(this);
  // The focus moves while the controls go; they are not to be scrolled to then.
  disconnect(m_focusFollower);
  ReleasePages();
  if (m_pAutoProxy != nullptr) {
    m_pAutoProxy->m_pDialog = nullptr;
  }
}

void CQZWinDialogDlg::BuildControls() {
  m_menuBar = new QMenuBar(this);
  m_settingMenuBuilt = m_menuBar->addMenu(QStringLiteral("Setting"));
  m_languageMenuBuilt = m_settingMenuBuilt->addMenu(QStringLiteral("Language"));
  m_languageGroup = new QActionGroup(this);
  m_languageGroup->setExclusive(true);
  const std::pair<UINT, QString> items[] = {
      {kLanguageEnglish, QStringLiteral("English")},
      {kLanguageSimplified, QString::fromUtf8("简体中文")},
      {kLanguageTraditional, QString::fromUtf8("繁體中文")},
  };
  for (const auto& [id, text] : items) {
    QAction* action = m_languageMenuBuilt->addAction(text);
    action->setCheckable(true);
    action->setData(id);
    m_languageGroup->addAction(action);
    connect(action, &QAction::triggered, this, [this, id = id]() { OnMenuLanguage(id); });
  }

  m_viewport = new QWidget(this);
  m_content = new QWidget(m_viewport);

  m_btnBack = new QPushButton(m_content);
  m_btnBack->setGeometry(dialogQRect(7, 9, 23, 39));
  m_btnBack->setAutoDefault(false);
  connect(m_btnBack, &QPushButton::clicked, this, &CQZWinDialogDlg::OnBnClickedButtonBack);

  m_staticDeviceInfo = new QLabel(QStringLiteral(" No device found!"), m_content);
  m_staticDeviceInfo->setFrameShape(QFrame::Box);
  m_staticDeviceInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  m_staticDeviceInfo->setGeometry(dialogQRect(32, 10, 649, 38));

  m_logo = new QLabel(m_content);
  m_logo->setAlignment(Qt::AlignCenter);
  m_logo->setGeometry(dialogQRect(690, 10, 104, 37));

  m_tabCtrl = new QFrame(m_content);
  m_tabCtrl->setFrameShape(QFrame::StyledPanel);
  m_tabCtrl->setGeometry(dialogQRect(7, 54, 787, 500));
  m_tabBar = new QTabBar(m_tabCtrl);
  m_tabBar->setDrawBase(false);
  m_tabBar->setExpanding(false);
  m_tabBar->setGeometry(0, 0, m_tabCtrl->width(), kTabStripHeight);
  connect(m_tabBar, &QTabBar::currentChanged, this, [this](int index) {
    ShowPage(index);
    // The arrow keys move the focused tab along the bar: it stays in view.
    if (m_tabBar->hasFocus()) {
      ScrollIntoView(m_tabBar);
    }
  });

  m_vScrollBar = new QScrollBar(Qt::Vertical, this);
  m_hScrollBar = new QScrollBar(Qt::Horizontal, this);
  m_vScrollBar->hide();
  m_hScrollBar->hide();
  connect(m_vScrollBar, &QScrollBar::actionTriggered, this,
          [this](int action) { ScrollBarAction(m_vScrollBar, action, true); });
  connect(m_hScrollBar, &QScrollBar::actionTriggered, this,
          [this](int action) { ScrollBarAction(m_hScrollBar, action, false); });

  const DialogGeometry::Rect client = dialogRect(0, 0, 812, 644);
  m_content->resize(client.width(), client.height());
  ApplySizeLimits();
  resize(client.width(), client.height() + m_menuBar->sizeHint().height());
}

QSize CQZWinDialogDlg::minimumSizeFor(double devicePixelRatio) {
  const DialogGeometry::Size dip =
      DialogGeometry::minimumToDeviceIndependent(DialogGeometry::minimumTrackSize(), devicePixelRatio);
  return QSize(dip.cx, dip.cy);
}

QSize CQZWinDialogDlg::maximumSizeFor(double logicalDpiX, double logicalDpiY, double devicePixelRatio) {
  const DialogGeometry::Size physical =
      DialogGeometry::maximumTrackSize(DialogGeometry::effectiveDpi(logicalDpiX, devicePixelRatio),
                                       DialogGeometry::effectiveDpi(logicalDpiY, devicePixelRatio));
  const DialogGeometry::Size dip = DialogGeometry::maximumToDeviceIndependent(physical, devicePixelRatio);
  return QSize(dip.cx, dip.cy);
}

void CQZWinDialogDlg::ApplySizeLimits() {
  const QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    return;
  }
  const double ratio = screen->devicePixelRatio();
  setMinimumSize(minimumSizeFor(ratio));
  setMaximumSize(maximumSizeFor(screen->logicalDotsPerInchX(), screen->logicalDotsPerInchY(), ratio));
}

// The template's size (within the DPI rule) may be more than the screen
// offers, most of all on a scaled display: the window then opens as large as
// the screen's free area and its scroll bars reach the rest, as after the
// user made it smaller. Its frame is known once it is shown; until then the
// style's title bar stands for it.
void CQZWinDialogDlg::FitToScreen() {
  QRect available;
  QSize frame;
  if (!screenRoomOf(*this, &available, &frame)) {
    return;
  }
  const QSize fitted = size().boundedTo(available.size() - frame);
  if (fitted != size()) {
    resize(fitted);
  }
  keepWithin(*this, available);
}

void CQZWinDialogDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FitToScreen();
}

int CQZWinDialogDlg::DoModal() {
  if (!OnInitDialog()) {
    return -1;
  }
  return exec();
}

BOOL CQZWinDialogDlg::OnInitDialog() {
  if (m_bInitialised) {
    return TRUE;
  }
  m_bInitialised = true;
  // No system menu under Qt: the About item goes into the Setting menu, after
  // the Language item, so that the language switch (which renames items by
  // position) never touches it; its text is loaded once, as for a system menu.
  const QString about = loadText(IDS_ABOUTBOX);
  if (!about.isEmpty()) {
    m_settingMenuBuilt->addSeparator();
    m_aboutAction = m_settingMenuBuilt->addAction(about);
    m_aboutAction->setData(kAboutCommand);
    connect(m_aboutAction, &QAction::triggered, this, [this]() { OnSysCommand(kAboutCommand); });
  }
  LoadConfig();
  InitLanguageMenu();
  ShowDeviceInfo();
  CreateTabPages();
  m_layoutResizer.setOwner(m_content);
  InitScrollBars();
  FitToScreen();
  ApplyCurrentLanguage();
  InitBackButton();
  // The header's lines in this platform's font may need more than the template
  // gives; the pages were fitted with their texts.
  fitTextToControl(m_staticDeviceInfo);
  FinishPreparingPages();
  return TRUE;
}

BOOL CQZWinDialogDlg::SetDeviceIndex(uint8_t index) {
  m_nDeviceIndex = index;
  return TRUE;
}

BOOL CQZWinDialogDlg::LoadConfig() {
  AppConfigManager::getInstance()->initialize();
  return TRUE;
}

void CQZWinDialogDlg::InitLanguageMenu() {
  m_pMenuBar = m_menuBar;
  m_pSettingMenu = m_settingMenuBuilt;
  m_pLanguageMenu = m_languageMenuBuilt;
  if (m_pLanguageMenu != nullptr) {
    CheckLanguageItem(PRIMARYLANGID(GetThreadUILanguage()) == LANG_CHINESE ? kLanguageSimplified : kLanguageEnglish);
  }
}

QAction* CQZWinDialogDlg::languageAction(UINT id) const {
  for (QAction* action : m_languageGroup->actions()) {
    if (action->data().toUInt() == id) {
      return action;
    }
  }
  return nullptr;
}

void CQZWinDialogDlg::CheckLanguageItem(UINT id) {
  if (QAction* action = languageAction(id)) {
    action->setChecked(true);
  }
}

void CQZWinDialogDlg::ShowDeviceInfo() {
  DeviceCatalog& catalog = DeviceCatalog::current();
  std::wstring name, hardwareId, version, location;
  catalog.getFriendlyName(m_nDeviceIndex, name);
  catalog.getHardwareId(m_nDeviceIndex, hardwareId);
  catalog.getDriverVersion(m_nDeviceIndex, version);
  catalog.getLocationInfo(m_nDeviceIndex, location);
  // Without the line feed that ends the template's text: a Windows static
  // draws nothing for it, a Qt label an empty line, which the header cannot hold.
  const std::wstring text =
      L" " + name + L"\n Driver Version=" + version + L"\n " + location + L"\n " + hardwareId;
  m_staticDeviceInfo->setText(QString::fromStdWString(text));
  // Relative to the working directory, as the program has always looked for it.
  const QPixmap picture(QStringLiteral("res/logo.png"));
  if (!picture.isNull()) {
    m_logo->setPixmap(picture);
  }
}

void CQZWinDialogDlg::InitBackButton() {
  m_btnBack->setIcon(BuiltinPictures::icon(QStringLiteral("back.png")));
  m_btnBack->setIconSize(m_btnBack->size() - QSize(6, 6));
  if (m_bMultiDevice) {
    return;
  }
  m_btnBack->hide();
  const QRect header = m_staticDeviceInfo->geometry();
  const int oldRight = header.x() + header.width();
  const int newLeft = header.x() - 3 - m_btnBack->width();
  // The header grows to the left only: its right edge stays clear of the logo,
  // where at a fractional scale its border would otherwise not be drawn.
  m_staticDeviceInfo->setGeometry(newLeft, header.y(), oldRight - newLeft, m_btnBack->height());
}

void CQZWinDialogDlg::CreateTabPages() {
  std::vector<std::wstring> names;
  const int read = AppConfigManager::getInstance()->readTabList(names);
  if (read != 0 || names.empty()) {
    names = {L"eFUSE"};
  }
  for (const std::wstring& name : names) {
    if (CDialogBaseTab* page = CreatePage(name)) {
      m_tabPages.emplace_back(QString::fromStdWString(name), page);
    }
  }
  if (!m_tabPages.empty()) {
    m_tabPages.front().second->Create();
  }
  StartPreparingPages();
  const QSignalBlocker block(m_tabBar);
  for (const auto& [name, page] : m_tabPages) {
    m_tabBar->addTab(name);
  }
  m_tabBar->setCurrentIndex(m_tabPages.empty() ? -1 : 0);
  LayoutPages();
  ShowPage(0);
}

// Only the first page is built at start, the others when first shown, so the
// window appears without waiting for pages nobody has looked at yet. What the
// other pages' start changes on the controller happens now, after the first
// page read its data, for every page in tab order, as when every page was
// built at start. Those requests (each a write the controller keeps, which
// takes milliseconds) run on another thread while the window finishes its
// start; nothing of the other pages but their place is touched meanwhile.
void CQZWinDialogDlg::StartPreparingPages() {
  const auto prepare = [this]() {
    for (size_t i = 1; i < m_tabPages.size(); ++i) {
      m_tabPages[i].second->PrepareDevice();
    }
  };
  try {
    m_preparingPages = std::jthread(prepare);
  } catch (const std::system_error&) {
    prepare();
  }
}

void CQZWinDialogDlg::FinishPreparingPages() {
  if (m_preparingPages.joinable()) {
    m_preparingPages.join();
  }
}

CDialogBaseTab* CQZWinDialogDlg::CreatePage(const std::wstring& name) {
  for (const PageKind& kind : pageKinds()) {
    if (name == kind.name) {
      return kind.create(m_tabCtrl, m_nDeviceIndex);
    }
  }
  return nullptr;
}

void CQZWinDialogDlg::LayoutPages() {
  if (m_tabCtrl == nullptr) {
    return;
  }
  // Inside the frame's border, which the pages would otherwise cover.
  const QRect inner = m_tabCtrl->contentsRect();
  const QRect area(inner.left(), kTabStripHeight, inner.width(), inner.bottom() + 1 - kTabStripHeight);
  m_tabBar->setGeometry(0, 0, m_tabCtrl->width(), kTabStripHeight);
  for (const auto& [name, page] : m_tabPages) {
    page->setGeometry(area);
  }
}

void CQZWinDialogDlg::ShowPage(int index) {
  if (index >= 0 && index < static_cast<int>(m_tabPages.size())) {
    CDialogBaseTab* page = m_tabPages[static_cast<size_t>(index)].second;
    if (!page->IsCreated()) {
      page->Create();
      page->ApplyLanguage();
    }
  }
  for (int i = 0; i < static_cast<int>(m_tabPages.size()); ++i) {
    m_tabPages[static_cast<size_t>(i)].second->setVisible(i == index);
  }
}

void CQZWinDialogDlg::ApplyCurrentLanguage() {
  const LANGID language = GetThreadUILanguage();
  SetLanguage(PRIMARYLANGID(language), SUBLANGID(language));
}

void CQZWinDialogDlg::OnMenuLanguage(UINT id) {
  if (m_pLanguageMenu == nullptr) {
    return;
  }
  WORD primary = LANG_ENGLISH;
  WORD sub = SUBLANG_ENGLISH_US;
  if (id == kLanguageSimplified) {
    primary = LANG_CHINESE;
    sub = SUBLANG_CHINESE_SIMPLIFIED;
  } else if (id == kLanguageTraditional) {
    primary = LANG_CHINESE;
    sub = SUBLANG_CHINESE_TRADITIONAL;
  } else {
    id = kLanguageEnglish;
  }
  CheckLanguageItem(id);
  SetLanguage(primary, sub);
}

BOOL CQZWinDialogDlg::SetLanguage(WORD primary, WORD sub) {
  SetThreadUILanguage(MAKELANGID(primary, sub));
  QtTranslation::follow(GetThreadUILanguage());
  if (m_pMenuBar != nullptr && m_pSettingMenu != nullptr) {
    if (const QString setting = loadText(IDS_SETTING); !setting.isEmpty()) {
      m_pSettingMenu->menuAction()->setText(setting);
    }
  }
  if (m_pSettingMenu != nullptr && m_pLanguageMenu != nullptr) {
    if (const QString language = loadText(IDS_LANGUAGE); !language.isEmpty()) {
      m_pLanguageMenu->menuAction()->setText(language);
    }
  }
  // A page not built yet takes the language when it is built.
  for (const auto& [name, page] : m_tabPages) {
    if (page->IsCreated()) {
      page->ApplyLanguage();
    }
  }
  // Menu texts of another length or font need the bar laid out again, or Qt
  // moves the menus that no longer fit behind its extension button (the first
  // showing lays out a window that is not shown yet).
  if (isVisible()) {
    OnSize();
  }
  return TRUE;
}

void CQZWinDialogDlg::OnSysCommand(UINT id) {
  if ((id & 0xFFF0) == kAboutCommand) {
    CAboutDlg about(this);
    about.exec();
  }
}

void CQZWinDialogDlg::accept() { OnOK(); }

void CQZWinDialogDlg::reject() { OnCancel(); }

int CQZWinDialogDlg::exec() {
  m_nOwnLoopLevel = QThread::currentThread()->loopLevel() + 1;
  const int result = QDialog::exec();
  m_nOwnLoopLevel = -1;
  return result;
}

bool CQZWinDialogDlg::InNestedLoop() const {
  return m_nOwnLoopLevel >= 0 && QThread::currentThread()->loopLevel() > m_nOwnLoopLevel;
}

void CQZWinDialogDlg::EndSession() {
  if (!isVisible()) {
    return;
  }
  // A loop nested in the window's own (a box's still returning, a wait for a
  // page's work) runs for code that uses the pages: the window closes once
  // that loop has returned.
  if (InNestedLoop()) {
    QTimer::singleShot(kNestedLoopRetryMs, this, &CQZWinDialogDlg::EndSession);
    return;
  }
  for (const auto& [name, page] : m_tabPages) {
    page->StopWorkers();
  }
  // The page is not asked: nobody is there to answer its question (the LED
  // page's unsaved values), and the session ends whatever the answer.
  CloseIfAllowed(IDCANCEL, false);
}

void CQZWinDialogDlg::OnOK() { CloseIfAllowed(IDOK, true); }

void CQZWinDialogDlg::OnCancel() { CloseIfAllowed(IDCANCEL, true); }

// With an automation client attached the window only hides; otherwise the
// selected page may keep it open.
void CQZWinDialogDlg::CloseIfAllowed(int result, bool askPage) {
  if (m_pAutoProxy != nullptr) {
    hide();
    return;
  }
  const int current = m_tabBar->currentIndex();
  if (askPage && current >= 0 && current < static_cast<int>(m_tabPages.size()) &&
      !m_tabPages[static_cast<size_t>(current)].second->CanExit()) {
    return;
  }
  done(result);
}

void CQZWinDialogDlg::OnBnClickedButtonBack() { done(IDOK); }

void CQZWinDialogDlg::done(int result) {
  // Every way out of the window passes here: the pages' workers are waited
  // for, with results still arriving, before the pages and what they hold go.
  ReleasePages();
  QDialog::done(result);
}

void CQZWinDialogDlg::ReleasePages() {
  FinishPreparingPages();
  WaitForPageWorkers();
  std::vector<std::pair<QString, CDialogBaseTab*>> pages;
  pages.swap(m_tabPages);
  for (const auto& [name, page] : pages) {
    delete page;
  }
}

// Work still running is asked to stop where a page can stop it (a loopback
// test at its next frame, through its own restore), then waited for, so that
// the device is left in a known state: meanwhile the user sees the page that
// runs it, its word that the window waits, and the wait cursor.
void CQZWinDialogDlg::WaitForPageWorkers() {
  const auto running = std::find_if(m_tabPages.begin(), m_tabPages.end(),
                                    [](const auto& entry) { return entry.second->HasRunningWorkers(); });
  if (running != m_tabPages.end()) {
    m_tabBar->setCurrentIndex(static_cast<int>(running - m_tabPages.begin()));
    running->second->ShowWaitingForWorkers();
    QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  for (const auto& [name, page] : m_tabPages) {
    page->StopWorkers();
  }
  for (const auto& [name, page] : m_tabPages) {
    page->WaitForWorkers();
  }
  if (running != m_tabPages.end()) {
    QApplication::restoreOverrideCursor();
  }
}

bool CQZWinDialogDlg::eventFilter(QObject* watched, QEvent* event) {
  // Enter and Escape anywhere in this window are swallowed before any control
  // sees them, so neither ends the window.
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const int code = key->key();
    if (code == Qt::Key_Return || code == Qt::Key_Enter || code == Qt::Key_Escape) {
      auto* widget = qobject_cast<QWidget*>(watched);
      if (widget != nullptr && widget->window() == this) {
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

QSize CQZWinDialogDlg::CurrentClientSize() const {
  const int menuHeight = m_menuBar->sizeHint().height();
  int width = this->width();
  int height = this->height() - menuHeight;
  if (m_vInfo.visible()) {
    width -= m_vScrollBar->sizeHint().width();
  }
  if (m_hInfo.visible()) {
    height -= m_hScrollBar->sizeHint().height();
  }
  return QSize(std::max(0, width), std::max(0, height));
}

void CQZWinDialogDlg::InitScrollBars() {
  m_rcInitialWindow = size();
  m_rcInitialClient = QSize(width(), height() - m_menuBar->sizeHint().height());
  m_vInfo.nMax = 100;
  m_vInfo.nPage = 101;
  m_hInfo.nMax = 100;
  m_hInfo.nPage = 101;
  applyInfo(m_vScrollBar, m_vInfo);
  applyInfo(m_hScrollBar, m_hInfo);
  m_vScrollBar->hide();
  m_hScrollBar->hide();
}

void CQZWinDialogDlg::UpdateScrollBars() {
  if (m_rcInitialClient.isEmpty()) {
    return;
  }
  // Two passes, as a window gets a second size message when a bar appears and
  // takes room from the client area.
  for (int pass = 0; pass < 2; ++pass) {
    const QSize client = CurrentClientSize();
    DialogGeometry::updateWindowScrollInfo(m_vInfo, m_rcInitialClient.height(), client.height(),
                                           m_rcInitialWindow.height(), height());
    DialogGeometry::updateWindowScrollInfo(m_hInfo, m_rcInitialClient.width(), client.width(),
                                           m_rcInitialWindow.width(), width());
  }
  // The position starts again at 0, so the content goes back to its place too
  // (otherwise a part of it could stay scrolled away out of reach).
  m_nScrollOffsetX = 0;
  m_nScrollOffsetY = 0;
  applyInfo(m_vScrollBar, m_vInfo);
  applyInfo(m_hScrollBar, m_hInfo);
  m_vScrollBar->setVisible(m_vInfo.visible());
  m_hScrollBar->setVisible(m_hInfo.visible());
}

void CQZWinDialogDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  OnSize();
}

void CQZWinDialogDlg::OnSize() {
  if (m_bLayingOut) {
    return;
  }
  m_bLayingOut = true;
  const int menuHeight = m_menuBar->sizeHint().height();
  m_menuBar->setGeometry(0, 0, width(), menuHeight);
  UpdateScrollBars();
  const QSize client = CurrentClientSize();
  m_viewport->setGeometry(0, menuHeight, client.width(), client.height());
  const QSize initial = m_rcInitialClient.isEmpty() ? client : m_rcInitialClient;
  m_content->setGeometry(-m_nScrollOffsetX, -m_nScrollOffsetY, std::max(client.width(), initial.width()),
                         std::max(client.height(), initial.height()));
  const int barWidth = m_vScrollBar->sizeHint().width();
  const int barHeight = m_hScrollBar->sizeHint().height();
  m_vScrollBar->setGeometry(client.width(), menuHeight, barWidth, client.height());
  m_hScrollBar->setGeometry(0, menuHeight + client.height(), client.width(), barHeight);

  m_layoutResizer.setClientSize(client.width(), client.height());
  m_layoutResizer.resizeControl(m_staticDeviceInfo, 0, 0, 2, 2);
  m_layoutResizer.resizeControl(m_logo, 2, 0, 2, 2);
  m_layoutResizer.resizeControl(m_tabCtrl, 0, 2, 0, 2);
  LayoutPages();
  m_bLayingOut = false;
}

void CQZWinDialogDlg::ScrollBarAction(QScrollBar* bar, int action, bool vertical) {
  const int code = scrollCodeOf(action);
  const int position = bar->sliderPosition();
  (vertical ? m_vInfo : m_hInfo).nTrackPos = position;
  if (vertical) {
    OnVScroll(code, position);
  } else {
    OnHScroll(code, position);
  }
  bar->setSliderPosition(vertical ? m_vInfo.nPos : m_hInfo.nPos);
}

void CQZWinDialogDlg::OnVScroll(int code, int position) {
  const int moved = DialogGeometry::windowScroll(m_vInfo, m_nScrollOffsetY, code, position,
                                                 m_rcInitialClient.height(), CurrentClientSize().height());
  if (moved != 0) {
    m_content->move(m_content->x(), -m_nScrollOffsetY);
  }
}

void CQZWinDialogDlg::OnHScroll(int code, int position) {
  const int moved = DialogGeometry::windowScroll(m_hInfo, m_nScrollOffsetX, code, position,
                                                 m_rcInitialClient.width(), CurrentClientSize().width());
  if (moved != 0) {
    m_content->move(-m_nScrollOffsetX, m_content->y());
  }
}

// A control that takes the focus where the window is scrolled away is brought
// into view, as a Windows dialog does, by the same step as the scroll bars'.
void CQZWinDialogDlg::ScrollIntoView(const QWidget* control) {
  const QRect part = FocusedPart(control);
  const QRect place(control->mapTo(m_content, part.topLeft()), part.size());
  const QSize client = CurrentClientSize();
  const int row = DialogGeometry::positionShowing(m_vInfo, m_nScrollOffsetY, place.top(), place.bottom() + 1,
                                                  m_rcInitialClient.height(), client.height());
  const int column = DialogGeometry::positionShowing(m_hInfo, m_nScrollOffsetX, place.left(), place.right() + 1,
                                                     m_rcInitialClient.width(), client.width());
  if (row != m_vInfo.nPos) {
    OnVScroll(DialogGeometry::kThumbTrack, row);
    applyInfo(m_vScrollBar, m_vInfo);
  }
  if (column != m_hInfo.nPos) {
    OnHScroll(DialogGeometry::kThumbTrack, column);
    applyInfo(m_hScrollBar, m_hInfo);
  }
}

// The tab bar is as wide as the tab control, far wider than a small window:
// what needs to be seen is the tab that shows the focus.
QRect CQZWinDialogDlg::FocusedPart(const QWidget* control) const {
  if (control == m_tabBar && m_tabBar->currentIndex() >= 0) {
    return m_tabBar->tabRect(m_tabBar->currentIndex());
  }
  return control->rect();
}
