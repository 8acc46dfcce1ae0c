#include "CQZWinDialogApp.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/netvise/icon.png")));
  CQZWinDialogApp theApp;
  return theApp.InitInstance();
}
