// Writes one byte to standard output at the first paint of the watched window,
// then closes it: the start-up benchmark's stop watch ends at that byte.
#pragma once
#include <QDialog>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <unistd.h>

class FirstPaint : public QObject {
public:
  explicit FirstPaint(QDialog* window) : m_window(window) { window->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == m_window && event->type() == QEvent::Paint && !m_seen) {
      m_seen = true;
      const char byte = 'x';
      (void)!::write(STDOUT_FILENO, &byte, 1);
      QTimer::singleShot(0, m_window, [window = m_window]() { window->close(); });
    }
    return false;
  }

private:
  QDialog* m_window;
  bool m_seen = false;
};
