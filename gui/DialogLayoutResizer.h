// Moves and stretches chosen child controls of a resizable dialog from the
// rectangles they had when first seen, by one code pair per direction:
// 0 keeps the near edge or moves the far edge by the size change, 1 scales,
// 2 keeps the control's extent.
#pragma once
#include "DialogGeometry.h"
#include "qz/win32.h"

#include <map>

class QWidget;

class DialogLayoutResizer {
public:
  using Rect = DialogGeometry::Rect;

  static constexpr int kMinimumWidth = 50;
  static constexpr int kMinimumHeight = 25;

  void setOwner(QWidget* owner) { m_pOwner = owner; }
  QWidget* owner() const { return m_pOwner; }

  // Records the client size; the first non-empty one is the initial size for
  // the resizer's whole life.
  void setClientSize(int cx, int cy);

  // Places a child control of the owner by its rule; nothing before the owner is set.
  void resizeControl(QWidget* control, UINT hA, UINT hB, UINT vA, UINT vB);

  void adjustHorizontal(UINT a, UINT b, int& left, int& right) const;
  void adjustVertical(UINT a, UINT b, int& top, int& bottom) const;

  // The whole placement as a pure function: the first-seen rectangle under the
  // code pairs for the initial and current client sizes, with the minimum size.
  static Rect place(const Rect& first, UINT hA, UINT hB, UINT vA, UINT vB, const Rect& initial, const Rect& current);

  const Rect& initialRect() const { return m_rcInitial; }
  const Rect& currentRect() const { return m_rcCurrent; }
  double ratioX() const { return m_dRatioX; }
  double ratioY() const { return m_dRatioY; }

private:
  QWidget* m_pOwner = nullptr;
  bool m_bEnabled = true;
  Rect m_rcInitial;
  Rect m_rcCurrent;
  double m_dRatioX = 0.0;
  double m_dRatioY = 0.0;
  std::map<const QWidget*, Rect> m_firstRects;
};
