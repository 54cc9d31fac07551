#include "editor/forms/LaterWindows.h"

PlaceholderDialog::PlaceholderDialog(const char* name) {
  setObjectName(name);
  setWindowTitle(name);
}

void LaterWindows::showModal(QWidget* window) {
  if (auto* dialog = qobject_cast<QDialog*>(window)) dialog->exec();
}
