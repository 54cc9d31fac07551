#pragma once
// The cursors of the mouse tools: nine 32 x 32 pictures of ours with their hot spot at
// the top-left corner, and the cursor of the waveform box set from the shown cursor.

#include <QCursor>

#include <array>
#include <cstdint>

class QWidget;

class TDataModule1 {
 public:
  explicit TDataModule1(QWidget* paintBox) : paintBox_(paintBox) {}

  // Draws cursors 1 .. 9.
  void DataModule1Create();
  // Tool n: CurrentTool and the box's cursor.
  void start(int16_t n);
  // The box takes the cursor the tools show (a tool's, 8, 9, move or precision).
  void showCursor(int16_t shown) const;
  QCursor cursorFor(int16_t shown) const;
  const QCursor& cursor(int n) const { return cursors_[size_t(n)]; }

  static constexpr int kCursorCount = 9;

 private:
  QWidget* paintBox_;
  std::array<QCursor, kCursorCount + 1> cursors_{};
};
