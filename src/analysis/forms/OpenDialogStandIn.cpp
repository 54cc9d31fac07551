/*
 * Runs a modal, non-native Qt file dialog that accepts one existing sound file, opens in
 * InitialDir's folder when it exists, and preselects the name part of any previous FileName.
 */
#include "analysis/forms/OpenDialogStandIn.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include "editor/Folders.h"

bool OpenDialogStandIn::execute() {
  QFileDialog dialog(parent_, "Open", QFile::decodeName(editor::existingFolder(InitialDir).c_str()),
                     "Sound files (*.wav *.aif *.aiff);;All files (*)");
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  // Revert leaves a name in the dialog; it starts on that one.
  if (!FileName.empty()) dialog.selectFile(QFileInfo(QString::fromStdString(FileName)).fileName());
  // A cancel, or an accept with nothing selected, leaves FileName unchanged. Otherwise it gets the
  // path in the local file system's encoding.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  FileName = QFile::encodeName(dialog.selectedFiles().front()).toStdString();
  return true;
}
