// The first window of Netvise: one large button per controller. With no
// controller it reports the failure and the program ends with status 1; with
// one it opens that controller's main window at once without showing itself.
#pragma once
#include "DialogGeometry.h"
#include "qz/win32.h"

#include <QDialog>
#include <QString>
#include <cstdint>
#include <vector>

class QPushButton;
class QScrollBar;

class CDialogDeviceList : public QDialog {
  Q_OBJECT
public:
  static constexpr UINT kFirstButtonId = 300;
  static constexpr UINT kLastButtonId = 315;

  explicit CDialogDeviceList(QWidget* parent = nullptr);
  // Releases the device manager's devices.
  ~CDialogDeviceList() override;

  // The whole run of the list: its initialisation, then (unless that ended the
  // program) its modal run. Returns the program's exit status.
  int Run();

  BOOL OnInitDialog();
  virtual BOOL InitDevices();
  virtual BOOL CreateDeviceButtons();
  virtual void InitScrollBar();
  virtual BOOL GetDeviceInfoText(uint8_t index, QString& text);
  virtual UINT GetUnusedControlId(UINT firstId);
  virtual BOOL ShowMainDialog(uint8_t index);
  void OnDeviceButtonClicked(UINT id);
  void OnVScroll(int code, int position);

  uint8_t deviceCount() const { return m_nDeviceCount; }
  const std::vector<QPushButton*>& deviceButtons() const { return m_deviceButtons; }
  QScrollBar* verticalBar() const { return m_vScrollBar; }
  const DialogGeometry::ScrollInfo& scrollInfo() const { return m_scrollInfo; }
  QWidget* clientArea() const { return m_client; }
  // True once the program's end was decided (the status is then final).
  bool programEnded() const { return m_bEnded; }
  int exitStatus() const { return m_nExitStatus; }

signals:
  // Emitted when a main window for a controller has been built, before its
  // modal run (what the start-up benchmark and tests wait for).
  void mainWindowOpened(QDialog* mainWindow);

protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void EndProgram(int status);
  void FocusFirstUsableButton();
  void ScrollBarAction(int action);

  uint8_t m_nDeviceCount = 0;
  std::vector<QPushButton*> m_deviceButtons;
  DialogGeometry::ScrollInfo m_scrollInfo;
  QWidget* m_client = nullptr;
  QScrollBar* m_vScrollBar = nullptr;
  bool m_bEnded = false;
  int m_nExitStatus = 0;
};
