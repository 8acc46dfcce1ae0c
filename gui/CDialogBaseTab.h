// The base of every page of the main window (and of the calibration dialog):
// binds the page to one controller by device index and gives the main window
// the few operations through which it drives a page.
//
// Threads: device work that takes long runs on a worker started with
// StartWorker. A worker never touches a widget and never waits for the GUI
// thread; it hands its results to the page with PostToPage, which runs them on
// the GUI thread, queued, with the page as their context. A worker's thread is
// joined as soon as its results have been handed over, so finished threads hold
// no stack. Before a page is freed its owner calls WaitForWorkers, which keeps
// the event loop running (results and their boxes still arrive) until every
// worker has ended.
#pragma once
#include "qz/win32.h"

#include <QAbstractButton>
#include <QDialog>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <span>
#include <string>
#include <thread>
#include <utility>

class KoraDeviceInterface;
class QButtonGroup;

// The window class of a template's control, as a dialog resource names it.
enum class ControlKind {
  Group,         // a group box's frame and caption
  Static,        // a text or a picture
  Button,
  Check,
  Radio,
  Edit,
  MultiLineEdit, // scrolls; lines are not wrapped
  UpDown,        // an up-down control whose buddy is the control before it
  Combo,
  List,
};

// A template control's styles, or-ed.
enum ControlStyle : unsigned {
  kNoStyle = 0,
  kDisabled = 1u << 0,
  kHidden = 1u << 1,
  kReadOnly = 1u << 2,
  kRightAligned = 1u << 3,  // right and vertically centred (a text or an edit)
  kCentred = 1u << 4,       // a text or a picture in the middle of its rectangle
  kWordWrap = 1u << 5,
  kDefaultButton = 1u << 6,
  kNoAutoDefault = 1u << 7, // a button that Enter never presses unless it is the default
  kRadioGroup = 1u << 8,    // a radio that starts an exclusive group of the radios after it
};

// The id of a control the page never looks up (a frame, a fixed label), as a
// template's IDC_STATIC: no control is filed under it.
constexpr int IDC_STATIC = 0;

// One control of a page's template: its dialog-item id (IDC_STATIC for a
// control the page never looks up), class, caption, rectangle in dialog units
// and styles.
struct DialogControl {
  int id;
  ControlKind kind;
  const char* text;
  int x, y, cx, cy;
  unsigned style = kNoStyle;
};

class CDialogBaseTab : public QDialog {
  Q_OBJECT
public:
  // The page's template size (dialog units) and font, which every page's
  // geometry was laid out for, are set here for all.
  CDialogBaseTab(QWidget* parent, uint8_t deviceIndex, int templateWidth, int templateHeight);
  ~CDialogBaseTab() override;

  // The device requests of the page's initialisation that change the
  // controller, run once. The main window runs them for every page at start,
  // in tab order, whether or not the page is ever shown; Create runs them
  // first when nobody has.
  void PrepareDevice();
  // Builds the page's controls and runs OnInitDialog, once. The main window
  // calls it when the page is first shown, before that page's first
  // UpdateLanguage; so a page reads its device data when first shown.
  void Create();
  bool IsCreated() const { return m_bCreated; }

  // Sets every language-dependent text again from the string table.
  virtual BOOL UpdateLanguage() = 0;
  // UpdateLanguage, then room for the texts in this platform's font: what
  // every window that shows a page (or the calibration dialog) calls.
  void ApplyLanguage();
  // FALSE keeps the main window open (asked of the selected page only).
  virtual BOOL CanExit();
  virtual void RefreshPage();
  // The page's own initialisation of its controls and values.
  virtual BOOL InitData() = 0;
  // Turns the page's tool tips on; pages add their own tools after it.
  virtual void InitToolTip();

  uint8_t deviceIndex() const { return m_nDeviceIndex; }
  KoraDeviceInterface* deviceInterface() const { return m_pKoraDeviceInterface; }
  const std::wstring& deviceName() const { return m_strDeviceName; }
  bool toolTipActive() const { return m_bToolTipActive; }
  // The control with a dialog-item id (nullptr for none).
  QWidget* GetDlgItem(int id) const;
  // The control with a dialog-item id as the class it was built as (nullptr
  // for none or another class).
  template <typename Control> Control* DlgItem(int id) const { return qobject_cast<Control*>(GetDlgItem(id)); }

  // GUI thread: runs work on a new worker thread; false when none can be started.
  bool StartWorker(std::function<void()> work);
  // Any thread: runs result on the GUI thread, queued, unless the page is gone.
  void PostToPage(std::function<void()> result);
  bool HasRunningWorkers() const { return !m_workers.empty(); }
  // Worker threads not yet joined: the running ones, and an ended one only
  // until the GUI thread has taken its results.
  size_t WorkerThreadCount() const { return m_workers.size(); }
  // GUI thread: waits, with the event loop running (user input held back), for
  // every worker to end, then joins them.
  void WaitForWorkers();
  // Tells the user that the window waits for the page's running work to end
  // before it closes; by default the wait cursor alone says so.
  virtual void ShowWaitingForWorkers();
  // GUI thread, when the window or the page goes: the page's running work is
  // asked to end as soon as it safely can, and the page shows nothing more of
  // it. By default the work runs to its end. WaitForWorkers follows.
  virtual void StopWorkers();

signals:
  void workersFinished();

protected:
  // The framework's part of the page's initialisation is building the
  // controls (BuildControls); the base adds the tool tips and the page's data.
  virtual BOOL OnInitDialog();
  // The page's own part of PrepareDevice; the base changes nothing.
  virtual void OnPrepareDevice();
  // Builds the page's controls from its template (fixed geometry, no values).
  virtual void BuildControls();
  // Builds the controls of a template in its order, which is also their order
  // on the screen (a later control lies above) and for Tab, as a dialog
  // resource's controls are created.
  void BuildFromTemplate(std::span<const DialogControl> controls);
  // Where BuildFromTemplate puts the controls (the page itself unless set):
  // a window that scrolls its controls builds them into its scrolled area.
  void SetControlParent(QWidget* parent) { m_controlParent = parent; }
  // A page's message map for clicks: each button's clicked runs its handler.
  template <typename Page> void ConnectClicks(std::initializer_list<std::pair<int, void (Page::*)()>> clicks) {
    for (const auto& [id, handler] : clicks) {
      connect(qobject_cast<QAbstractButton*>(GetDlgItem(id)), &QAbstractButton::clicked, static_cast<Page*>(this),
              handler);
    }
  }
  // Sets a control's tool tip from the string table while tool tips are on.
  void SetToolTipById(QWidget* control, UINT stringId);

  // A rectangle of the page's template (dialog units) in pixels.
  static QRect dialogRect(int x, int y, int cx, int cy);

  void keyPressEvent(QKeyEvent* event) override;

  static constexpr int kTemplateFontPoints = 8;

  uint8_t m_nDeviceIndex;
  KoraDeviceInterface* m_pKoraDeviceInterface = nullptr;
  std::wstring m_strDeviceName;
  // The page's controls by dialog-item id, filled as the page builds them.
  std::map<int, QWidget*> m_controls;

private:
  // One template control; previous is the control built before it.
  QWidget* CreateControl(const DialogControl& control, QWidget* previous);
  // Puts a control at its template rectangle and, given an id, files it in the
  // control table under that id (which is also its object name).
  void place(int id, QWidget* control, int x, int y, int cx, int cy);
  void OnWorkerEnded(uint64_t worker);
  void JoinWorkers();

  QWidget* m_controlParent = nullptr;
  bool m_bPrepared = false;
  bool m_bCreated = false;
  bool m_bToolTipActive = false;
  uint64_t m_nLastWorker = 0;
  std::map<uint64_t, std::thread> m_workers;
};
