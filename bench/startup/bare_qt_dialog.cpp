// The smallest Qt Widgets program with a window: one empty dialog, nothing
// else linked but Qt. The start-up benchmark's reference.
#include <QApplication>
#include <QDialog>

#include "FirstPaint.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QDialog dialog;
  dialog.resize(400, 300);
  FirstPaint watch(&dialog);
  return dialog.exec() == QDialog::Rejected ? 0 : 1;
}
