#pragma once
// "Sensitivity": the slider's setting typed as a percentage.

#include <QDialog>

class QLineEdit;

namespace analysis {

class TSForm final : public QDialog {
  Q_OBJECT

 public:
  explicit TSForm(QWidget* owner = nullptr);

  QLineEdit* field() const { return field_; }
  bool valid() const { return valid_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void fieldChanged(const QString& text);
  void enterPressed();

  QLineEdit* field_;
  bool valid_ = false;
};

// Label2's double click and "Show Sensitivity": the dialog, modal, when a file is loaded.
void Label2DblClick(QWidget* owner);

}  // namespace analysis
