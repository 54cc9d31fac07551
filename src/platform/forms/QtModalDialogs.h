#pragma once
// The real side of the modal dialog service: any QDialog seen as a ModalDialog through
// its named child controls, and the service that shows it with exec().

#include <QPointer>

#include "platform/ModalDialogs.h"

class QAbstractButton;
class QDialog;
class QWidget;

namespace platform {

// The controls are the dialog's children with an object name that are line edits,
// check boxes, radio buttons, combo boxes, list widgets, spin boxes or sliders, listed
// with their values; a push button is not listed but takes the value "click" (a Browse
// or Preview button). okButton, when given, decides okEnabled().
class QtDialogControls final : public ModalDialog {
 public:
  QtDialogControls(QDialog& dialog, std::string name, QAbstractButton* okButton = nullptr);

  std::string dialogName() const override { return name_; }
  std::vector<std::string> controlNames() const override;
  std::optional<std::string> controlValue(std::string_view control) const override;
  bool setControlValue(std::string_view control, std::string_view value) override;
  bool okEnabled() const override;
  DialogResult runModal() override;
  void end(DialogResult result) override;

 private:
  QWidget* control(std::string_view name) const;

  QDialog& dialog_;
  std::string name_;
  QPointer<QAbstractButton> okButton_;
};

class QtModalDialogs final : public ModalDialogService {
 public:
  DialogResult execute(ModalDialog& dialog) override { return dialog.runModal(); }
};

}  // namespace platform
