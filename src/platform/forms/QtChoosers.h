#pragma once
// The file and colour choosers, shown as modal dialogs by name so that tests answer them
// as they answer the option dialogs: a file chooser's script types the name into
// "fileNameEdit", a colour chooser's sets "colour" to "#rrggbb"; both then answer OK.

#include <QColor>

#include <optional>
#include <string>

class QColorDialog;
class QFileDialog;

namespace platform {

// The non-native dialog shown through the modal dialog service: the first chosen path
// (in the file system's encoding) when it ends with OK.
std::optional<std::string> chooseFile(QFileDialog& dialog, const std::string& name);

// The non-native colour picker, starting on `start`: the colour chosen with OK.
std::optional<QColor> chooseColour(QColorDialog& dialog, const std::string& name,
                                   const QColor& start);

}  // namespace platform
