#pragma once
// The mouse tools' signs, shared by their cursors and their toolbar buttons. Drawn on the
// cursors' 32 x 32 grid: the pointer from the top-left corner, a tool's sign in the square
// from (12, 12) to (31, 31).

#include <QColor>

class QPainter;

namespace editor {

inline constexpr int kSignLeft = 12;
inline constexpr int kSignSize = 19;

// The small arrow, its tip at (0, 0), filled with `ink` inside a white rim.
void drawPointer(QPainter& painter, const QColor& ink = Qt::black);
// Sign n of the cursors 1 .. 9 (cursor 3 and 8 a closed and an open padlock).
void drawToolSign(QPainter& painter, int n, const QColor& ink = Qt::black);

}  // namespace editor
