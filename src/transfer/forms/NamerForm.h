#pragma once
// The small name prompt ("Name Profile:"): a name edit with OK and Cancel. It names
// sampler profiles, and plug-in presets later. Shown through the modal dialog service.

#include <QDialog>

#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class Tpreform;

class TPreNameF final : public QDialog {
 public:
  // manager: the profile manager WriP reads its controls from; none for other callers.
  explicit TPreNameF(Tpreform* manager = nullptr);

  void FormShow();
  // Stores the profile manager's current control values under name.
  void WriP(const std::string& name);

  // Shows the prompt with Edit1 preset; the name typed after OK, nothing after Cancel.
  std::optional<std::string> ask(const std::string& preset);

  QLabel* Label1;
  QLineEdit* Edit1;
  QPushButton* Button1;
  QPushButton* Button2;

 private:
  Tpreform* manager_;
};
