// An up-down control beside a buddy edit, as Windows' spin control with the
// auto-buddy and set-buddy-integer styles: its arrows (and the arrow keys in
// the buddy) step the number in the buddy's text within the range and write
// it back as a decimal number. The buddy's text is the position; the control
// keeps none of its own, so a value shown by the program is where it steps from.
#pragma once
#include <QWidget>
#include <cstdint>

class QLineEdit;
class QToolButton;

class UpDownControl : public QWidget {
  Q_OBJECT
public:
  explicit UpDownControl(QWidget* parent);

  void setBuddy(QLineEdit* buddy);
  QLineEdit* buddy() const { return m_buddy; }

  void setRange(uint32_t minimum, uint32_t maximum);
  uint32_t minimum() const { return m_minimum; }
  uint32_t maximum() const { return m_maximum; }

  // One step up (positive) or down (negative) from the buddy's number; a text
  // that is no number counts as the minimum.
  void stepBy(int steps);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  QLineEdit* m_buddy = nullptr;
  QToolButton* m_up;
  QToolButton* m_down;
  // A control nobody gave a range steps between 0 and 100.
  uint32_t m_minimum = 0;
  uint32_t m_maximum = 100;
};
