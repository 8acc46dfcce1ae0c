// Netvise as its own main starts it, played into one scene by the steps on
// its command line, so that a test can end the session over that scene: a
// box open, a page's work running. The steps, in order, on the first
// controller's main window once it shows:
//   tab=<page name>      chooses that page's tab
//   text=<id>:<text>     types the text into the page's edit of that id
//   tick=<id>            ticks the page's check box or radio button
//   click=<id>           clicks the page's button (its box holds the steps)
// Standard output says what happened, one line each, as it happens:
// "box <text>" when a message box shows, "done working=<0|1>" after the last
// step (1 while the page's work still runs).
#include "CDialogBaseTab.h"
#include "CDialogDeviceList.h"
#include "CQZWinDialogApp.h"
#include "CQZWinDialogDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabBar>
#include <QTimer>

#include <cstdio>
#include <string>
#include <vector>

namespace {

void say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

// Says each message box as it shows.
class BoxWatch : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      if (const auto* box = qobject_cast<QMessageBox*>(watched)) {
        say("box " + box->text().toStdString());
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

CDialogBaseTab* selectedPage(CQZWinDialogDlg* window) {
  const int index = window->tabBar()->currentIndex();
  return index >= 0 ? window->tabPages()[static_cast<size_t>(index)].second : nullptr;
}

void play(CQZWinDialogDlg* window, const std::vector<std::string>& steps) {
  for (const std::string& step : steps) {
    const size_t equals = step.find('=');
    const std::string verb = step.substr(0, equals);
    const std::string argument = equals == std::string::npos ? std::string() : step.substr(equals + 1);
    if (verb == "tab") {
      for (size_t i = 0; i < window->tabPages().size(); ++i) {
        if (window->tabPages()[i].first.toStdString() == argument) {
          window->tabBar()->setCurrentIndex(static_cast<int>(i));
        }
      }
      continue;
    }
    CDialogBaseTab* page = selectedPage(window);
    const size_t colon = argument.find(':');
    const int id = std::stoi(argument.substr(0, colon));
    if (verb == "text") {
      page->DlgItem<QLineEdit>(id)->setText(QString::fromStdString(argument.substr(colon + 1)));
    } else if (verb == "tick") {
      page->DlgItem<QAbstractButton>(id)->setChecked(true);
    } else if (verb == "click") {
      page->DlgItem<QAbstractButton>(id)->click();
    }
  }
  CDialogBaseTab* page = selectedPage(window);
  say(std::string("done working=") + (page != nullptr && page->HasRunningWorkers() ? "1" : "0"));
}

} // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> steps(argv + 1, argv + argc);
  return CQZWinDialogApp::Run(argc, argv, [&steps](CDialogDeviceList& list) {
    qApp->installEventFilter(new BoxWatch(qApp));
    QObject::connect(&list, &CDialogDeviceList::mainWindowOpened, &list, [&steps](QDialog* window) {
      QTimer::singleShot(0, window, [window, &steps] { play(static_cast<CQZWinDialogDlg*>(window), steps); });
    });
  });
}
