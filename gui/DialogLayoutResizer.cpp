/*
 * Moves and resizes child widgets as their dialog's client area changes, using each control's
 * first rectangle and one pair of anchor codes per direction. setClientSize takes the first size
 * it sees as the initial one and keeps the current size and ratios. resizeControl stores a
 * control's first rectangle in owner coordinates on its first call and recomputes from that each
 * time, so repeated resizes do not add up rounding. The static place applies the rules and then
 * enforces the minimum width and height.
 */
#include "DialogLayoutResizer.h"

#include <QWidget>
#include <cmath>

namespace {

double ratioOf(int current, int initial) {
  // A zero initial extent gives ratio 0 instead of a division by zero.
  return std::fabs(static_cast<double>(initial)) <= 1e-15 ? 0.0 : static_cast<double>(current) / initial;
}

// One direction's rule; near/far are left/right or top/bottom, extent0/extent
// the initial and current client extent in that direction.
void adjustEdges(UINT a, UINT b, int& nearEdge, int& farEdge, int extent0, int extent, double ratio) {
  const int delta = extent - extent0;
  const int scaledNear = static_cast<int>(nearEdge * ratio);
  const int scaledFar = extent - static_cast<int>((extent0 - farEdge) * ratio);
  const int size = farEdge - nearEdge;
  // Pairs: 0,0 moves the far edge by the growth; 0,1 scales the far edge's distance from the end;
  // 1,0 scales the near edge and moves the far one by the growth; 1,1 scales both; 1,2 scales the
  // near edge and keeps the size; 2,0 moves both by the growth; 2,1 keeps the size against the
  // scaled far edge; other pairs change nothing. Example: width 400 to 600 with edges 100..300 and
  // 1,1 gives 150..450.
  if (a == 0 && b == 0) {
    farEdge += delta;
  } else if (a == 0 && b == 1) {
    farEdge = scaledFar;
  } else if (a == 1 && b == 0) {
    nearEdge = scaledNear;
    farEdge += delta;
  } else if (a == 1 && b == 1) {
    nearEdge = scaledNear;
    farEdge = scaledFar;
  } else if (a == 1 && b == 2) {
    farEdge += scaledNear - nearEdge;
    nearEdge = scaledNear;
  } else if (a == 2 && b == 0) {
    nearEdge += delta;
    farEdge += delta;
  } else if (a == 2 && b == 1) {
    farEdge = scaledFar;
    nearEdge = scaledFar - size;
  }
}

} // namespace

void DialogLayoutResizer::setClientSize(int cx, int cy) {
  // The first call, while the initial rect is still empty, fixes the initial size that every later
  // ratio uses.
  if (m_rcInitial.right == 0 && m_rcInitial.bottom == 0) {
    m_rcInitial = {0, 0, cx, cy};
  }
  m_rcCurrent = {0, 0, cx, cy};
  m_dRatioX = ratioOf(cx, m_rcInitial.right);
  m_dRatioY = ratioOf(cy, m_rcInitial.bottom);
}

void DialogLayoutResizer::adjustHorizontal(UINT a, UINT b, int& left, int& right) const {
  adjustEdges(a, b, left, right, m_rcInitial.right, m_rcCurrent.right, m_dRatioX);
}

void DialogLayoutResizer::adjustVertical(UINT a, UINT b, int& top, int& bottom) const {
  adjustEdges(a, b, top, bottom, m_rcInitial.bottom, m_rcCurrent.bottom, m_dRatioY);
}

DialogLayoutResizer::Rect DialogLayoutResizer::place(const Rect& first, UINT hA, UINT hB, UINT vA, UINT vB,
                                                     const Rect& initial, const Rect& current) {
  Rect r = first;
  adjustEdges(hA, hB, r.left, r.right, initial.right, current.right, ratioOf(current.right, initial.right));
  adjustEdges(vA, vB, r.top, r.bottom, initial.bottom, current.bottom, ratioOf(current.bottom, initial.bottom));
  // The minimums are applied after the rules, growing from the left and top edges.
  if (r.right - r.left < kMinimumWidth) {
    r.right = r.left + kMinimumWidth;
  }
  if (r.bottom - r.top < kMinimumHeight) {
    r.bottom = r.top + kMinimumHeight;
  }
  return r;
}

void DialogLayoutResizer::resizeControl(QWidget* control, UINT hA, UINT hB, UINT vA, UINT vB) {
  // Nothing happens while disabled, without an owner, or for a control outside the owner's widget
  // tree.
  if (!m_bEnabled || m_pOwner == nullptr || control == nullptr || !m_pOwner->isAncestorOf(control)) {
    return;
  }
  auto found = m_firstRects.find(control);
  // The first rectangle is mapped through the parent into owner coordinates when the control is
  // nested; later calls reuse it, so a move made elsewhere is replaced on the next resize.
  if (found == m_firstRects.end()) {
    const QPoint topLeft = control->parentWidget() == m_pOwner ? control->pos()
                                                                : control->parentWidget()->mapTo(m_pOwner, control->pos());
    const Rect first{topLeft.x(), topLeft.y(), topLeft.x() + control->width(), topLeft.y() + control->height()};
    found = m_firstRects.emplace(control, first).first;
  }
  const Rect r = place(found->second, hA, hB, vA, vB, m_rcInitial, m_rcCurrent);
  QPoint topLeft(r.left, r.top);
  // The result is mapped back into the parent's coordinates because setGeometry works in those.
  if (control->parentWidget() != m_pOwner) {
    topLeft = control->parentWidget()->mapFrom(m_pOwner, topLeft);
  }
  control->setGeometry(topLeft.x(), topLeft.y(), r.width(), r.height());
}
