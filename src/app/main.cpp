// The program's main block.

#include <QApplication>

#include "editor/forms/PlaceholderWindow.h"
#include "platform/Dialogs.h"
#include "platform/QtMainLoop.h"
#include "platform/Thread.h"
#include "platform/forms/QtMessageBoxes.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Brackenloop");
  platform::installQtMainLoop();
  platform::QtMessageBoxes boxes;
  platform::installDialogService(&boxes);

  int result = 0;
  {
    PlaceholderWindow window;
    window.show();
    result = app.exec();
    // Live threads end before any window is destroyed.
    platform::Thread::shutdownAll();
  }
  platform::installDialogService(nullptr);
  return result;
}
