// The up-down arrows beside a number field, as Windows' spin control with the
// auto-buddy, set-buddy-integer and arrow-key styles: the arrows (and the
// buddy's Up and Down keys) step the number in the buddy edit within a range
// and write it back as a decimal number. The buddy's text is the position: the
// control keeps none of its own, so a value the program shows is where it steps
// from, and whatever the user types stays until the page reads it.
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
  // A control nobody gave a range steps between 0 and 100.
  void setRange(int lower, int upper);
  int lower() const { return m_lower; }
  int upper() const { return m_upper; }

  // Steps up (positive) or down (negative) from the buddy's number, kept in the range.
  void step(int steps);

  // A typed number as the pages read it: blanks before it allowed (those the
  // device library's readers set aside), reading stops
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
