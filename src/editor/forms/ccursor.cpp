/*
 * Draws the nine tool cursors and sets the waveform box's cursor from the number the tools show.
 * DataModule1Create must run before any showCursor, or slots 1 .. 9 still hold default cursors.
 * Slot 0 of cursors_ is never filled.
 */
#include "editor/forms/ccursor.h"

#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include "editor/EditState.h"
#include "editor/MouseTools.h"
#include "editor/ToolSigns.h"

namespace {

constexpr int kSize = 32;

QCursor makeCursor(int n) {
  QPixmap picture(kSize, kSize);
  picture.fill(Qt::transparent);
  {
    // The painter is scoped so that it ends before the pixmap is turned into a cursor.
    QPainter painter(&picture);
    editor::drawToolSign(painter, n);
    editor::drawPointer(painter);
  }
  return QCursor(picture, 0, 0);
}

}  // namespace

void TDataModule1::DataModule1Create() {
  for (int n = 1; n <= kCursorCount; ++n) cursors_[size_t(n)] = makeCursor(n);
}

void TDataModule1::start(int16_t n) {
  // Without a box, the tool is selected with width 0 and no cursor is set.
  editor::selectTool(n, paintBox_ ? paintBox_->width() : 0);
  showCursor(editor::ShownCursor);
}

QCursor TDataModule1::cursorFor(int16_t shown) const {
  if (shown >= 1 && shown <= kCursorCount) return cursors_[size_t(shown)];
  if (shown == editor::kMoveCursor) return QCursor(Qt::SplitHCursor);
  if (shown == editor::kPrecisionCursor) return QCursor(Qt::CrossCursor);
  return QCursor(Qt::ArrowCursor);
}

void TDataModule1::showCursor(int16_t shown) const {
  if (paintBox_) paintBox_->setCursor(cursorFor(shown));
}
