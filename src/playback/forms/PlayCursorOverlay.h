#pragma once
// The play cursor on Paintbox1 as overlay state: the box's paint inverts rows 1 .. H - 1
// of the cursor's column over the picture, row 0 untouched. Moving the line repaints
// only the 1-px columns it leaves and enters.

#include <memory>

#include "playback/Transport.h"

class TWaveBox;

class PlayCursorOverlay final : public playback::CursorColumns {
 public:
  // Registers its overlay with the box, which it must not outlive.
  explicit PlayCursorOverlay(TWaveBox& box);

  int width() const override;
  void draw(int x) override;
  void erase() override;

  bool shown() const { return line_->shown; }
  int x() const { return line_->x; }

 private:
  struct Line {
    bool shown = false;
    int x = 0;
  };
  void updateColumn(int x);

  TWaveBox& box_;
  std::shared_ptr<Line> line_ = std::make_shared<Line>();
};
