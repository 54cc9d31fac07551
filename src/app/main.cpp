// The program's main block.

#include <QApplication>
#include <QTimer>

#include <string>

#include "editor/forms/PlaceholderWindow.h"
#include "platform/Dialogs.h"
#include "platform/QtMainLoop.h"
#include "platform/Thread.h"
#include "platform/forms/QtMessageBoxes.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);  // takes out the arguments Qt itself handles
  QApplication::setApplicationName("Brackenloop");
  platform::installQtMainLoop();
  platform::QtMessageBoxes boxes;
  platform::installDialogService(&boxes);

  int result = 0;
  {
    PlaceholderWindow window;
    window.show();
    if (argc > 1) {
      // The file's bytes as given, so any name the file system holds opens.
      const std::string path = argv[1];
      QTimer::singleShot(0, &window, [&window, path] { window.openFile(path); });
    }
    result = app.exec();
    // Live threads end before any window is destroyed.
    platform::Thread::shutdownAll();
  }
  platform::installDialogService(nullptr);
  return result;
}
