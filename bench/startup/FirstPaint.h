// Reports the first paint of the watched window on standard output: one byte
// ('s') when its paint begins, another ('e') when it is done, the window's
// children and the copy to the screen included, and the program is free
// again; then closes the window. The start-up benchmark's stop watches end
// at those bytes.
#pragma once
#include <QDialog>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <unistd.h>

class FirstPaint : public QObject {
public:
  explicit FirstPaint(QDialog* window) : m_window(window) { window->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == m_window && event->type() == QEvent::Paint && !m_seen) {
      m_seen = true;
      report('s');
      // Children are painted, and the whole flushed, before the loop takes
      // the next posted call.
      QMetaObject::invokeMethod(
          m_window,
          [window = m_window]() {
            report('e');
            window->close();
          },
          Qt::QueuedConnection);
    }
    return false;
  }

private:
  static void report(char byte) { (void)!::write(STDOUT_FILENO, &byte, 1); }

  QDialog* m_window;
  bool m_seen = false;
};
