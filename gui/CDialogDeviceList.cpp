#include "CDialogDeviceList.h"

#include "BuiltinPictures.h"
#include "CQZWinDialogDlg.h"
#include "DeviceCatalog.h"
#include "UiHelpers.h"

#include <QIcon>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>

namespace {
constexpr int kListWidthUnits = 497;
constexpr int kListHeightUnits = 298;
} // namespace

CDialogDeviceList::CDialogDeviceList(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Device List"));
  setWindowIcon(BuiltinPictures::icon(QStringLiteral("icon.png")));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  const DialogGeometry::Rect size = DialogGeometry::dialogRect(0, 0, kListWidthUnits, kListHeightUnits);
  setFixedSize(size.width(), size.height());
  m_client = new QWidget(this);
  m_client->setGeometry(0, 0, size.width(), size.height());
  m_vScrollBar = new QScrollBar(Qt::Vertical, this);
  m_vScrollBar->hide();
  connect(m_vScrollBar, &QScrollBar::actionTriggered, this, &CDialogDeviceList::ScrollBarAction);
}

CDialogDeviceList::~CDialogDeviceList() { DeviceCatalog::current().release(); }

int CDialogDeviceList::Run() {
  OnInitDialog();
  if (!m_bEnded) {
    exec();
  }
  return m_nExitStatus;
}

BOOL CDialogDeviceList::OnInitDialog() {
  // With fewer than two controllers the list is not shown by its
  // initialisation; it appears only after a back from the main window.
  InitDevices();
  FocusFirstUsableButton();
  return TRUE;
}

// As a dialog opens: the first control that can take the focus has it, and a
// push button that has it is the default one, which Enter presses.
void CDialogDeviceList::FocusFirstUsableButton() {
  const auto usable = std::find_if(m_deviceButtons.begin(), m_deviceButtons.end(),
                                   [](const QPushButton* button) { return button->isEnabled(); });
  if (usable != m_deviceButtons.end()) {
    (*usable)->setFocus(Qt::ActiveWindowFocusReason);
  }
}

// The list is there to be chosen from, by keyboard as by mouse: the button
// with the focus always shows it (Qt draws the focus only once Tab has moved
// it, and forgets that as the window is activated), so that the user sees
// from the start which controller Enter opens.
bool CDialogDeviceList::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    setAttribute(Qt::WA_KeyboardFocusChange);
  }
  return QDialog::eventFilter(watched, event);
}

void CDialogDeviceList::EndProgram(int status) {
  m_bEnded = true;
  m_nExitStatus = status;
  if (isVisible()) {
    QDialog::done(QDialog::Rejected);
  }
}

BOOL CDialogDeviceList::InitDevices() {
  DeviceCatalog& catalog = DeviceCatalog::current();
  const int result = catalog.initialize();
  if (result == 0) {
    m_nDeviceCount = static_cast<uint8_t>(catalog.getDeviceCount());
  }
  if (result != 0 || m_nDeviceCount == 0) {
    showMessageById(this, IDS_ERROR, IDS_INIT_FAILED_CHECK_DEVICE, MB_ICONERROR);
    EndProgram(1);
    return FALSE;
  }
  if (m_nDeviceCount == 1) {
    ShowMainDialog(0);
    return TRUE;
  }
  InitScrollBar();
  return CreateDeviceButtons();
}

void CDialogDeviceList::InitScrollBar() {
  m_scrollInfo = DialogGeometry::deviceListScrollInfo(m_nDeviceCount);
  const QSignalBlocker block(m_vScrollBar);
  m_vScrollBar->setRange(0, std::max(0, m_scrollInfo.maxPosition()));
  m_vScrollBar->setPageStep(m_scrollInfo.nPage);
  m_vScrollBar->setValue(m_scrollInfo.nPos);
  // A shown bar takes its width from the client area, as a window's own bar does.
  const int barWidth = m_vScrollBar->sizeHint().width();
  if (m_scrollInfo.visible()) {
    m_client->setGeometry(0, 0, width() - barWidth, height());
    m_vScrollBar->setGeometry(width() - barWidth, 0, barWidth, height());
    m_vScrollBar->show();
  } else {
    m_client->setGeometry(0, 0, width(), height());
    m_vScrollBar->hide();
  }
}

BOOL CDialogDeviceList::CreateDeviceButtons() {
  const DialogGeometry::Rect client{0, 0, m_client->width(), m_client->height()};
  const std::vector<DialogGeometry::Rect> rects = DialogGeometry::deviceButtonRects(m_nDeviceCount, client);
  DeviceCatalog& catalog = DeviceCatalog::current();
  for (uint8_t i = 0; i < m_nDeviceCount; ++i) {
    QString text;
    GetDeviceInfoText(i, text);
    // "&" would be taken for a mnemonic and vanish from the hardware ID.
    auto* button = new QPushButton(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")), m_client);
    button->setObjectName(QStringLiteral("device%1").arg(kFirstButtonId + i));
    button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 2px; }"));
    button->installEventFilter(this);
    const DialogGeometry::Rect& r = rects[i];
    button->setGeometry(r.left, r.top, r.width(), r.height());
    if (catalog.getDeviceInterface(i) == nullptr) {
      button->setEnabled(false);
    }
    // Only the ids 300 to 315 have a handler: later buttons do nothing.
    const UINT id = kFirstButtonId + i;
    if (id <= kLastButtonId) {
      connect(button, &QPushButton::clicked, this, [this, id]() { OnDeviceButtonClicked(id); });
    }
    button->show();
    m_deviceButtons.push_back(button);
  }
  return TRUE;
}

BOOL CDialogDeviceList::GetDeviceInfoText(uint8_t index, QString& text) {
  if (index >= m_nDeviceCount) {
    return FALSE;
  }
  DeviceCatalog& catalog = DeviceCatalog::current();
  std::wstring name, hardwareId, version, location;
  catalog.getFriendlyName(index, name);
  catalog.getHardwareId(index, hardwareId);
  catalog.getDriverVersion(index, version);
  catalog.getLocationInfo(index, location);
  const std::wstring formatted = L" Index: " + std::to_wstring(index) + L" \n Device Name: " + name +
                                 L"\n Driver  Version: " + version + L"\n Device Location: " + location +
                                 L"\n Device ID: " + hardwareId + L"\n";
  text = QString::fromStdWString(formatted);
  return TRUE;
}

UINT CDialogDeviceList::GetUnusedControlId(UINT firstId) {
  UINT id = firstId;
  while (findChild<QWidget*>(QStringLiteral("device%1").arg(id)) != nullptr) {
    ++id;
  }
  return id;
}

void CDialogDeviceList::keyPressEvent(QKeyEvent* event) {
  // As in a Windows dialog, Enter presses the device button that holds the
  // focus (it is the default push button then, and presses itself) and closes
  // the list when none does; Escape closes the list (the dialog's own handling).
  if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
    QDialog::keyPressEvent(event);
    return;
  }
  auto* focused = qobject_cast<QPushButton*>(focusWidget());
  if (focused != nullptr && focused->isEnabled() &&
      std::find(m_deviceButtons.begin(), m_deviceButtons.end(), focused) != m_deviceButtons.end()) {
    focused->click();
  } else {
    reject();
  }
}

void CDialogDeviceList::OnDeviceButtonClicked(UINT id) { ShowMainDialog(static_cast<uint8_t>(id - kFirstButtonId)); }

BOOL CDialogDeviceList::ShowMainDialog(uint8_t index) {
  // A disabled controller has no driver to answer: every field would stay
  // empty and every action do nothing. The list's button of such a controller
  // is disabled; the only controller's window is not opened either.
  bool enabled = true;
  if (DeviceCatalog::current().getDeviceInterface(index) == nullptr &&
      DeviceCatalog::current().isDeviceEnabled(index, enabled) == 0 && !enabled) {
    showMessageById(this, IDS_ERROR, IDS_CONTROLLER_DISABLED, MB_ICONERROR);
    EndProgram(1);
    return TRUE;
  }
  int result = 0;
  {
    CQZWinDialogDlg mainWindow(index, m_nDeviceCount > 1, this);
    if (!mainWindow.OnInitDialog()) {
      result = -1;
    } else {
      emit mainWindowOpened(&mainWindow);
      result = mainWindow.exec();
    }
  }
  switch (result) {
  case IDOK:
    show();
    break;
  case IDCANCEL:
    EndProgram(0);
    break;
  case -1:
    EndProgram(0);
    break;
  default:
    break;
  }
  return TRUE;
}

void CDialogDeviceList::ScrollBarAction(int action) {
  int code = DialogGeometry::kEndScroll;
  switch (action) {
  case QAbstractSlider::SliderSingleStepSub:
    code = DialogGeometry::kLineUp;
    break;
  case QAbstractSlider::SliderSingleStepAdd:
    code = DialogGeometry::kLineDown;
    break;
  case QAbstractSlider::SliderPageStepSub:
    code = DialogGeometry::kPageUp;
    break;
  case QAbstractSlider::SliderPageStepAdd:
    code = DialogGeometry::kPageDown;
    break;
  case QAbstractSlider::SliderMove:
    code = DialogGeometry::kThumbTrack;
    break;
  default:
    break;
  }
  m_scrollInfo.nTrackPos = m_vScrollBar->sliderPosition();
  OnVScroll(code, m_vScrollBar->sliderPosition());
  m_vScrollBar->setSliderPosition(m_scrollInfo.nPos);
}

void CDialogDeviceList::OnVScroll(int code, int position) {
  const int dy = DialogGeometry::deviceListScroll(m_scrollInfo, code, position, m_nDeviceCount, m_client->height());
  if (dy != 0) {
    m_client->scroll(0, dy);
    const QSignalBlocker block(m_vScrollBar);
    m_vScrollBar->setValue(m_scrollInfo.nPos);
  }
}
