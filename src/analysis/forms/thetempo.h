#pragma once
// "Change bars and beats": the loop's length typed as bars and beats.

#include <QDialog>

class QLineEdit;

namespace analysis {

class TTpoForm final : public QDialog {
  Q_OBJECT

 public:
  enum class Field { Bars, Beats };
  explicit TTpoForm(QWidget* owner = nullptr, Field active = Field::Bars);

  QLineEdit* bars() const { return bars_; }
  QLineEdit* beats() const { return beats_; }
  bool valid() const { return valid_; }

  // Closing in any way applies valid values, Esc included.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QLineEdit* addField(const QString& label, int row);
  void fieldsChanged();
  bool apply();
  void enterPressed();

  QLineEdit* bars_ = nullptr;
  QLineEdit* beats_ = nullptr;
  Field active_;
  bool valid_ = false;
};

// ShowTempo1Click (no field chosen), Panel8DblClick (bars) and Panel5DblClick (beats):
// the dialog, modal, when a file is loaded.
void ShowTempo1Click(QWidget* owner);
void Panel8DblClick(QWidget* owner);
void Panel5DblClick(QWidget* owner);

}  // namespace analysis
