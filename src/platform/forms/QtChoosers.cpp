/*
 * Shows Qt's file and colour dialogs through the modal dialog service so that a script can answer
 * them by name. Each dialog is made non-native, named and wrapped as a ModalDialog for
 * showModalDialog, and only an OK result gives a value. The file dialog is seen through
 * QtDialogControls. The colour picker, whose parts Qt names itself, is seen through the single
 * control of ColourControls.
 */
#include "platform/forms/QtChoosers.h"

#include <QColorDialog>
#include <QFile>
#include <QFileDialog>

#include "platform/forms/QtModalDialogs.h"

namespace platform {

namespace {

constexpr const char* kColourControl = "colour";

// Qt's picker names its own parts "qt_...", so it is seen through one control of ours.
class ColourControls final : public ModalDialog {
 public:
  ColourControls(QColorDialog& dialog, std::string name)
      : dialog_(dialog), name_(std::move(name)) {}

  std::string dialogName() const override { return name_; }
  std::vector<std::string> controlNames() const override { return {kColourControl}; }
  std::optional<std::string> controlValue(std::string_view control) const override {
    if (control != kColourControl) return std::nullopt;
    return dialog_.currentColor().name().toStdString();
  }
  bool setControlValue(std::string_view control, std::string_view value) override {
    // Only text that QColor parses, such as "#rrggbb", is taken; anything else leaves the picker
    // as it was.
    const QColor colour(QString::fromUtf8(value.data(), qsizetype(value.size())));
    if (control != kColourControl || !colour.isValid()) return false;
    dialog_.setCurrentColor(colour);
    return true;
  }
  DialogResult runModal() override {
    return dialog_.exec() == QDialog::Accepted ? DialogResult::Ok : DialogResult::Cancel;
  }
  void end(DialogResult result) override {
    if (result == DialogResult::Ok)
      dialog_.accept();
    else
      dialog_.reject();
  }

 private:
  QColorDialog& dialog_;
  std::string name_;
};

}  // namespace

std::optional<std::string> chooseFile(QFileDialog& dialog, const std::string& name) {
  // Non-native, so the dialog's children are Qt widgets that QtDialogControls can find by name.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setObjectName(QString::fromStdString(name));
  QtDialogControls controls(dialog, name);
  if (showModalDialog(controls) != DialogResult::Ok) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  // OK with no file chosen gives no file, the same as Cancel.
  if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
  // encodeName gives the path in the local 8-bit encoding Qt uses for file names.
  return QFile::encodeName(chosen.front()).toStdString();
}

std::optional<QColor> chooseColour(QColorDialog& dialog, const std::string& name,
                                   const QColor& start) {
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  dialog.setObjectName(QString::fromStdString(name));
  dialog.setCurrentColor(start);
  ColourControls controls(dialog, name);
  if (showModalDialog(controls) != DialogResult::Ok) return std::nullopt;
  // The colour as accepted, not merely the one shown.
  return dialog.selectedColor();
}

}  // namespace platform
