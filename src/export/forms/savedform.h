#pragma once
// The save dialog window: one small tool window that hosts the save dialog being shown,
// a non-native file dialog embedded as a child, configured from that dialog's filters,
// default extension, name and folder. It is the save commands' dialog service.

#include <QDialog>
#include <QString>

#include "export/forms/SaveDialogs.h"

class QFileDialog;
class QLineEdit;

class TSaveForm final : public QDialog, public saving::SaveDialogService {
  Q_OBJECT
 public:
  // Installs itself as the dialog service unless one is installed already.
  explicit TSaveForm(QWidget* parent = nullptr);
  ~TSaveForm() override;

  // Shows dialog modally (showDialog, then exec).
  bool execute(saving::SaveDialogState& dialog) override;

  // Puts a fresh embedded dialog for dialog in the window and runs its show handler;
  // the caller shows the window (exec or open).
  void showDialog(saving::SaveDialogState& dialog);
  // After the window ended with Accepted: the chosen path and its filter index.
  QString chosenPath() const { return chosen_; }
  int chosenFilterIndex() const { return chosenIndex_; }

  QFileDialog* embeddedDialog() const { return embedded_; }
  // The embedded dialog's file-name box.
  QLineEdit* nameBox() const;

  // ---- The dialogs' handlers ----
  void SaveDialogShow();
  void SaveMidDialogShow();
  void SaveFontDialogShow();
  void SaveTrackDialogShow();
  void SaveDialogSelectionChange();
  void SaveMidDialogClose() {}
  void SaveFontDialogClose() {}

  saving::SaveDialogState* ActiveDialog = nullptr;
  saving::FilterExtensions FilterExt;

 private:
  void buildEmbedded(const saving::SaveDialogState& dialog);
  void runShowHandler(const saving::SaveDialogState& dialog);
  void showActive();
  void followFilterSuffix();
  int currentFilterIndex() const;
  void takeChoice();

  QFileDialog* embedded_ = nullptr;
  QString chosen_;
  int chosenIndex_ = 0;
};
