#include "playback/forms/PlayCursorOverlay.h"

#include <QPainter>

#include "editor/forms/WaveBox.h"

PlayCursorOverlay::PlayCursorOverlay(TWaveBox& box) : box_(box) {
  box.addOverlay([line = line_, &box](QPainter& painter) {
    if (!line->shown || box.height() <= 1) return;
    painter.save();
    // The inverse of what lies beneath, as a destination-invert blit gives.
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter.fillRect(line->x, 1, 1, box.height() - 1, Qt::black);
    painter.restore();
  });
}

int PlayCursorOverlay::width() const { return box_.width(); }

void PlayCursorOverlay::draw(int x) {
  if (line_->shown && line_->x == x) return;
  erase();
  line_->shown = true;
  line_->x = x;
  updateColumn(x);
}

void PlayCursorOverlay::erase() {
  if (!line_->shown) return;
  line_->shown = false;
  updateColumn(line_->x);
}

void PlayCursorOverlay::updateColumn(int x) {
  // A box that is painting shows the change in that paint.
  if (x < 0 || x >= box_.width() || box_.painting()) return;
  box_.update(x, 0, 1, box_.height());
}
