#pragma once
// Labels, check boxes and radio buttons that a window places at a fixed rectangle: the
// rectangle is what the design gave them in its font, and the desktop's font may need more.

#include <QRect>

class QWidget;

namespace platform {

// Puts `control` at `designed`, grown to the room its text asks for: a right-aligned text
// keeps its right edge, a bottom-aligned one its bottom edge, a centred one its centre,
// and the control is moved back inside its parent when it grew out of it.
void placeText(QWidget* control, const QRect& designed);

}  // namespace platform
