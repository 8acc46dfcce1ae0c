// The About box: the program's product version from its own version block.
#pragma once
#include <QDialog>

class QLabel;

class CAboutDlg : public QDialog {
  Q_OBJECT
public:
  explicit CAboutDlg(QWidget* parent = nullptr);

  // Appends the product version to the version line, once the box is built.
  virtual void ShowProgramVersion();

  QLabel* versionLine() const { return m_staticVersion; }

private:
  QLabel* m_staticVersion = nullptr;
};
