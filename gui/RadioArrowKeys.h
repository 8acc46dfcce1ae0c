// An arrow key in a set of radio buttons checks the button it moves the focus
// to, as the automatic radio buttons of a Windows dialog do. Qt checks it only
// when the button the arrow left was checked: in a set with nothing checked
// the arrows moved the focus and checked nothing.
#pragma once
#include <QObject>

class QRadioButton;

class RadioArrowKeys : public QObject {
public:
  explicit RadioArrowKeys(QObject* parent);

  // From now on an arrow key on radio checks the button of its set it moves to.
  void follow(QRadioButton* radio);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
