/*
 * Runs a window modally when it is a QDialog; other widgets are left alone.
 */
#include "editor/forms/LaterWindows.h"

void LaterWindows::showModal(QWidget* window) {
  if (auto* dialog = qobject_cast<QDialog*>(window)) dialog->exec();
}
