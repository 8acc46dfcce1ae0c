#include "CDialogBaseTab.h"

#include "TextFit.h"

#include "DeviceCatalog.h"
#include "RadioArrowKeys.h"
#include "RadioTabStop.h"
#include "SpinButtonControl.h"
#include "UiHelpers.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <system_error>

CDialogBaseTab::CDialogBaseTab(QWidget* parent, uint8_t deviceIndex, int templateWidth, int templateHeight)
    : QDialog(parent), m_nDeviceIndex(deviceIndex) {
  // A page lives inside its parent (QDialog would make it a window of its own);
  // without a parent it is a dialog, as the calibration dialog is.
  if (parent != nullptr) {
    setWindowFlags(Qt::Widget);
  }
  // Every template names the 8-point dialog font; dialog units are its measure.
  QFont dialogFont = font();
  dialogFont.setPointSize(kTemplateFontPoints);
  setFont(dialogFont);
  resize(dialogRect(0, 0, templateWidth, templateHeight).size());
  DeviceCatalog& catalog = DeviceCatalog::current();
  m_pKoraDeviceInterface = catalog.getDeviceInterface(deviceIndex);
  std::wstring name;
  if (catalog.getFriendlyName(deviceIndex, name) == 0) {
    m_strDeviceName = name;
  }
}

CDialogBaseTab::~CDialogBaseTab() {
  // Owners wait before freeing a page; joining here only keeps a forgotten
  // worker from outliving the object. Workers never wait for this thread.
  JoinWorkers();
}

void CDialogBaseTab::PrepareDevice() {
  if (m_bPrepared) {
    return;
  }
  m_bPrepared = true;
  OnPrepareDevice();
}

void CDialogBaseTab::Create() {
  if (m_bCreated) {
    return;
  }
  m_bCreated = true;
  PrepareDevice();
  BuildControls();
  OnInitDialog();
}

void CDialogBaseTab::OnPrepareDevice() {}

void CDialogBaseTab::BuildControls() {}

void CDialogBaseTab::BuildFromTemplate(std::span<const DialogControl> controls) {
  QWidget* previous = nullptr;
  QButtonGroup* radios = nullptr;
  RadioTabStop* radioTabStop = nullptr;
  RadioArrowKeys* radioArrowKeys = nullptr;
  for (const DialogControl& control : controls) {
    QWidget* built = CreateControl(control, previous);
    if (control.kind == ControlKind::Radio) {
      if ((control.style & kRadioGroup) != 0) {
        radios = new QButtonGroup(this);
      }
      if (radios != nullptr) {
        radios->addButton(static_cast<QRadioButton*>(built), control.id);
      }
      if (radioTabStop == nullptr) {
        radioTabStop = new RadioTabStop(this);
        radioArrowKeys = new RadioArrowKeys(this);
      }
      radioTabStop->follow(static_cast<QRadioButton*>(built));
      radioArrowKeys->follow(static_cast<QRadioButton*>(built));
    }
    previous = built;
  }
}

void CDialogBaseTab::place(int id, QWidget* control, int x, int y, int cx, int cy) {
  control->setGeometry(dialogRect(x, y, cx, cy));
  if (id != IDC_STATIC) {
    control->setObjectName(QString::number(id));
    m_controls[id] = control;
  }
}

QWidget* CDialogBaseTab::CreateControl(const DialogControl& control, QWidget* previous) {
  const QString text = QString::fromLatin1(control.text != nullptr ? control.text : "");
  const unsigned style = control.style;
  QWidget* const parent = m_controlParent != nullptr ? m_controlParent : this;
  const Qt::Alignment alignment = (style & kCentred) != 0       ? Qt::AlignCenter
                                  : (style & kRightAligned) != 0 ? Qt::AlignRight | Qt::AlignVCenter
                                                                 : Qt::Alignment();
  QWidget* widget = nullptr;
  switch (control.kind) {
    case ControlKind::Group:
      widget = new QGroupBox(text, parent);
      break;
    case ControlKind::Static: {
      auto* label = new QLabel(text, parent);
      if (alignment != Qt::Alignment()) {
        label->setAlignment(alignment);
      }
      if ((style & kWordWrap) != 0) {
        label->setWordWrap(true);
      }
      widget = label;
      break;
    }
    case ControlKind::Button: {
      auto* button = new QPushButton(text, parent);
      if ((style & kNoAutoDefault) != 0) {
        button->setAutoDefault(false);
      }
      if ((style & kDefaultButton) != 0) {
        button->setDefault(true);
      }
      widget = button;
      break;
    }
    case ControlKind::Check:
      widget = new QCheckBox(text, parent);
      break;
    case ControlKind::Radio:
      widget = new QRadioButton(text, parent);
      break;
    case ControlKind::Edit: {
      auto* edit = new QLineEdit(parent);
      if ((style & kReadOnly) != 0) {
        edit->setReadOnly(true);
      }
      if (alignment != Qt::Alignment()) {
        edit->setAlignment(alignment);
      }
      widget = edit;
      break;
    }
    case ControlKind::MultiLineEdit: {
      auto* edit = new QPlainTextEdit(parent);
      edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      edit->setLineWrapMode(QPlainTextEdit::NoWrap);
      // Tab and Shift+Tab move on, as from a Windows dialog's multi-line edit.
      edit->setTabChangesFocus(true);
      widget = edit;
      break;
    }
    case ControlKind::UpDown: {
      auto* upDown = new SpinButtonControl(parent);
      upDown->setBuddy(qobject_cast<QLineEdit*>(previous));
      widget = upDown;
      break;
    }
    case ControlKind::Combo:
      widget = new QComboBox(parent);
      break;
    case ControlKind::List:
      widget = new QTableWidget(parent);
      break;
  }
  place(control.id, widget, control.x, control.y, control.cx, control.cy);
  if ((style & kDisabled) != 0) {
    widget->setEnabled(false);
  }
  if ((style & kHidden) != 0) {
    widget->setVisible(false);
  }
  return widget;
}

BOOL CDialogBaseTab::OnInitDialog() {
  InitToolTip();
  InitData();
  return TRUE;
}

void CDialogBaseTab::ApplyLanguage() {
  UpdateLanguage();
  fitTextsToControls(this);
}

BOOL CDialogBaseTab::CanExit() { return TRUE; }

void CDialogBaseTab::RefreshPage() {}

void CDialogBaseTab::InitToolTip() { m_bToolTipActive = true; }

void CDialogBaseTab::SetToolTipById(QWidget* control, UINT stringId) {
  if (m_bToolTipActive && control != nullptr) {
    control->setToolTip(loadText(stringId));
  }
}

bool CDialogBaseTab::StartWorker(std::function<void()> work) {
  const uint64_t worker = ++m_nLastWorker;
  try {
    std::thread thread([this, worker, work = std::move(work)]() {
      work();
      // Queued behind every result the work posted: by the time it runs on
      // the GUI thread, they have been delivered.
      QMetaObject::invokeMethod(this, [this, worker]() { OnWorkerEnded(worker); }, Qt::QueuedConnection);
    });
    m_workers.emplace(worker, std::move(thread));
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void CDialogBaseTab::PostToPage(std::function<void()> result) {
  QMetaObject::invokeMethod(this, std::move(result), Qt::QueuedConnection);
}

void CDialogBaseTab::OnWorkerEnded(uint64_t worker) {
  // The thread has nothing left to do but return: joining it here is at most
  // a brief wait, and frees its stack now rather than with the page.
  if (const auto found = m_workers.find(worker); found != m_workers.end()) {
    if (found->second.joinable()) {
      found->second.join();
    }
    m_workers.erase(found);
    if (m_workers.empty()) {
      emit workersFinished();
    }
  }
}

void CDialogBaseTab::ShowWaitingForWorkers() {}

void CDialogBaseTab::StopWorkers() {}

void CDialogBaseTab::WaitForWorkers() {
  while (HasRunningWorkers()) {
    QEventLoop loop;
    connect(this, &CDialogBaseTab::workersFinished, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
  JoinWorkers();
}

void CDialogBaseTab::JoinWorkers() {
  for (auto& [worker, thread] : m_workers) {
    if (thread.joinable()) {
      thread.join();
    }
  }
  m_workers.clear();
}

void CDialogBaseTab::keyPressEvent(QKeyEvent* event) {
  // A page inside the main window leaves Enter and Escape to the main window,
  // which swallows them; a page shown as its own dialog handles them as dialogs do.
  const int key = event->key();
  if (!isWindow() && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)) {
    event->ignore();
    return;
  }
  QDialog::keyPressEvent(event);
}

QRect CDialogBaseTab::dialogRect(int x, int y, int cx, int cy) { return dialogQRect(x, y, cx, cy); }

QWidget* CDialogBaseTab::GetDlgItem(int id) const {
  const auto found = m_controls.find(id);
  return found == m_controls.end() ? nullptr : found->second;
}
