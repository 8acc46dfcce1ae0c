// The up-down arrows beside a number field: they step the number in their
// buddy edit within a range, from the arrows or the buddy's Up and Down keys.
// The buddy keeps whatever the user types; the page reads it when it needs it.
#pragma once
#include <QString>
#include <QWidget>
#include <cstdint>

class QLineEdit;
class QToolButton;

class SpinButtonControl : public QWidget {
  Q_OBJECT
public:
  explicit SpinButtonControl(QWidget* parent);

  void setBuddy(QLineEdit* buddy);
  QLineEdit* buddy() const { return m_buddy; }
  void setRange(int lower, int upper);
  int lower() const { return m_lower; }
  int upper() const { return m_upper; }

  // One step up (+1) or down (-1) from the buddy's number, kept in the range.
  void step(int direction);

  // A typed number as the pages read it: leading blanks allowed, reading stops
  // at the first character that is no digit, no digits give 0, and only the
  // low 16 bits are kept (so 70000 gives 4464).
  static uint16_t lowWordOfText(const QString& text);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  QToolButton* m_up;
  QToolButton* m_down;
  QLineEdit* m_buddy = nullptr;
  int m_lower = 0;
  int m_upper = 100;
};
