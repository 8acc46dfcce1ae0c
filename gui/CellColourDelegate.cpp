/*
 * Paints item-view cells with per-cell colours that the Colours callback returns for each row and
 * column. paint handles border selection, and paintCell applies the colours through
 * initStyleOption. It then either draws a one-line text cell itself or passes the cell to the
 * style's CE_ItemViewItem. The fast path keeps QStaticText layouts per text across const calls in
 * mutable members and drops them whenever the font changes.
 */
#include "CellColourDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>

namespace {

// Only a cell that holds one line of text and nothing else takes the short way;
// anything more is left to the style.
bool holdsPlainText(const QStyleOptionViewItem& option) {
  // Check boxes, icons and wrapped text need the style's own layout, so any of these features
  // sends the cell to the style, as do an open editor and a line feed.
  constexpr auto extras = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration |
                          QStyleOptionViewItem::WrapText;
  return (option.features & extras) == 0 && !option.state.testFlag(QStyle::State_Editing) &&
         !option.text.contains(QChar::LineFeed);
}

} // namespace

// COLORREF keeps red in the low byte, then green, then blue: 0x00336699 gives red 0x99, green
// 0x66, blue 0x33.
QColor CellColourDelegate::toQColor(COLORREF colour) {
  return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

CellColourDelegate::CellColourDelegate(QObject* parent, Colours colours, bool borderSelection)
    : QStyledItemDelegate(parent), m_colours(std::move(colours)), m_borderSelection(borderSelection) {}

void CellColourDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if (!m_borderSelection || !option.state.testFlag(QStyle::State_Selected)) {
    paintCell(painter, option, index);
    return;
  }
  // The selected flag is removed before painting so the row keeps its custom colours instead of
  // the highlight; the frame drawn afterwards marks the selection.
  QStyleOptionViewItem plain = option;
  plain.state &= ~QStyle::State_Selected;
  paintCell(painter, plain, index);
  // The rect shrinks by one pixel right and down so the lines fall inside the cell; top and bottom
  // lines go on every cell, the left side only in column 0 and the right only in the last column,
  // so a row gets one frame around it.
  const QRect r = option.rect.adjusted(0, 0, -1, -1);
  painter->save();
  painter->setPen(option.palette.color(QPalette::Highlight));
  painter->drawLine(r.topLeft(), r.topRight());
  painter->drawLine(r.bottomLeft(), r.bottomRight());
  if (index.column() == 0) {
    painter->drawLine(r.topLeft(), r.bottomLeft());
  }
  if (index.column() == index.model()->columnCount() - 1) {
    painter->drawLine(r.topRight(), r.bottomRight());
  }
  painter->restore();
}

void CellColourDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  // The callback runs on every paint of every cell; with custom false the style's colours are left
  // as they are.
  const CellDrawColours colours = m_colours(index.row(), index.column());
  if (!colours.custom) {
    return;
  }
  option->backgroundBrush = QBrush(toQColor(colours.backgroundColour));
  // With customText false the background still changes but the palette's text colour stays.
  if (colours.customText) {
    option->palette.setColor(QPalette::Text, toQColor(colours.textColour));
  }
}

void CellColourDelegate::paintCell(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
  QStyleOptionViewItem cell = option;
  initStyleOption(&cell, index);
  if (!paintPlainText(painter, cell)) {
    const QWidget* view = option.widget;
    QStyle* style = view != nullptr ? view->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, view);
  }
}

// What the style draws for a cell of plain text (background, text, focus
// frame), without measuring and shaping the text anew for every cell.
bool CellColourDelegate::paintPlainText(QPainter* painter, const QStyleOptionViewItem& option) const {
  if (!holdsPlainText(option)) {
    return false;
  }
  const QWidget* view = option.widget;
  QStyle* style = view != nullptr ? view->style() : QApplication::style();
  // The text is inset by the focus-frame margin plus one pixel on each side: with a margin metric
  // of 2, a 100-pixel cell leaves 94 pixels of room.
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
  const QRect room = option.rect.adjusted(margin, 0, -margin, 0);
  const QStaticText* text = option.text.isEmpty() ? nullptr : &laidOut(option.text, option.font);
  // The fast path draws only text that fits the room; wider text goes to the style.
  if (text != nullptr && text->size().width() > room.width()) {
    return false;  // the style elides what does not fit
  }
  painter->save();
  painter->setClipRect(option.rect);
  style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, view);
  if (text != nullptr) {
    // Disabled cells use the Disabled group, enabled cells in an inactive window use Inactive, and
    // the rest use Normal.
    QPalette::ColorGroup group = option.state.testFlag(QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !option.state.testFlag(QStyle::State_Active)) {
      group = QPalette::Inactive;
    }
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(option.font);
    const Qt::Alignment alignment = QStyle::visualAlignment(option.direction, option.displayAlignment);
    const QRect place = QStyle::alignedRect(option.direction, alignment, text->size().toSize(), room);
    painter->drawStaticText(place.topLeft(), *text);
  }
  if (option.state.testFlag(QStyle::State_HasFocus)) {
    QStyleOptionFocusRect focus;
    // Only the QStyleOption base part (state, rect, palette, direction, font metrics) is copied
    // into the focus option.
    focus.QStyleOption::operator=(option);
    focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &option, view);
    focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
    const QPalette::ColorGroup group =
        option.state.testFlag(QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    focus.backgroundColor = option.palette.color(
        group, option.state.testFlag(QStyle::State_Selected) ? QPalette::Highlight : QPalette::Window);
    style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, view);
  }
  painter->restore();
  return true;
}

const QStaticText& CellColourDelegate::laidOut(const QString& text, const QFont& font) const {
  // The cache holds layouts for one font only, so a different font discards every entry before the
  // lookup.
  if (font != m_layoutFont) {
    m_layouts.clear();
    m_layoutFont = font;
  }
  auto it = m_layouts.find(text);
  if (it == m_layouts.end()) {
    QStaticText laid(text);
    laid.setTextFormat(Qt::PlainText);
    // prepare lays the text out once for the identity transform and this font, so later draws
    // reuse it; the returned reference lives in the hash and may not survive the next insert or
    // clear, so it must be used before laidOut is called again.
    laid.prepare(QTransform(), font);
    it = m_layouts.insert(text, laid);
  }
  return *it;
}
