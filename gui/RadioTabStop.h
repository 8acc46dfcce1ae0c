// Tab and Shift+Tab enter a set of radio buttons at its checked button, as on
// a Windows dialog. Qt keeps the set's one tab stop on the button that last
// had the focus instead, which after a refresh checked another button (or
// before the user ever entered the set) is the wrong one.
#pragma once
#include <QList>
#include <QObject>
#include <QPointer>

class QRadioButton;

class RadioTabStop : public QObject {
public:
  explicit RadioTabStop(QObject* parent);

  // From now on the tab stop of radio's set follows its checked button.
  void follow(QRadioButton* radio);

  // The buttons that exclude radio: those of its button group, or else the
  // automatic radio buttons beside it that belong to no group.
  static QList<QRadioButton*> setOf(const QRadioButton* radio);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void settleLater();
  void settle();
  static void moveStop(const QRadioButton* radio);

  QList<QPointer<QRadioButton>> m_radios;
  bool m_settling = false;
};
