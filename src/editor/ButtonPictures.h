#pragma once
// Our own pictures for the toolbar buttons, for a desktop whose icon theme has none for
// them: drawn in code on a 16 x 16 grid, at any size, in one ink (the point icons of the
// View toolbar keep their colours).

#include <QColor>
#include <QImage>

#include <string_view>

namespace editor {

// The picture of the button with that control name, `size` pixels square on a
// transparent ground; a null image for a name that has none.
QImage buttonPicture(std::string_view button, int size, const QColor& ink = Qt::black);

}  // namespace editor
