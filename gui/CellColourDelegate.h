#pragma once

#include "CellDrawColours.h"

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <functional>

// Draws a view's cells with the colours the page gives them, as the list
// views' custom drawing does.
class CellColourDelegate : public QStyledItemDelegate {
public:
  using Colours = std::function<CellDrawColours(int, int)>;
  // With border selection a selected row keeps its colours and gets a frame.
  CellColourDelegate(QObject* parent, Colours colours, bool borderSelection = false);

  static QColor toQColor(COLORREF colour);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
  void paintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
  bool paintPlainText(QPainter* painter, const QStyleOptionViewItem& option) const;
  const QStaticText& laidOut(const QString& text, const QFont& font) const;

  Colours m_colours;
  bool m_borderSelection;
  // The grid shows a few distinct texts hundreds of times: each is laid out once.
  mutable QFont m_layoutFont;
  mutable QHash<QString, QStaticText> m_layouts;
};
