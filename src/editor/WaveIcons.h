#pragma once
// Our own pictures for the three point icons, 15 x 15: a point in use, a locked point
// and a disabled point.

#include <QImage>

namespace editor {

inline constexpr int kIconSize = 15;

QImage sampleIcon();    // Image1
QImage lockIcon();      // Image2
QImage disabledIcon();  // Image3

}  // namespace editor
