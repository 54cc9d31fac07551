// The program's entry: the application object and the services the windows use, then
// the main block.

#include <QApplication>

#include "editor/forms/MainBlock.h"
#include "editor/forms/MainForm.h"
#include "editor/forms/QtClipboard.h"
#include "editor/forms/QtDesktop.h"
#include "platform/Clipboard.h"
#include "platform/Dialogs.h"
#include "platform/QtMainLoop.h"
#include "platform/Thread.h"
#include "platform/forms/QtMessageBoxes.h"
#include "platform/forms/QtModalDialogs.h"
#include "playback/LoopPlayer.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);  // takes out the arguments Qt itself handles
  platform::installQtMainLoop();
  platform::QtMessageBoxes boxes;
  platform::installDialogService(&boxes);
  platform::QtModalDialogs modalDialogs;
  platform::installModalDialogService(&modalDialogs);
  QtShell shell;
  platform::installShell(&shell);
  QtHelp help;
  platform::installHelp(&help);
  QtClipboard clipboard;
  platform::installClipboard(&clipboard);

  MainBlockSteps steps;
  steps.makePlayer = [] { return std::make_unique<playback::LoopPlayer>(); };
  steps.runLoop = [](TMainForm& form) {
    // Only the real program watches focus: offscreen, the state follows every show and hide.
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, &form,
                     [&form](Qt::ApplicationState state) {
                       if (state == Qt::ApplicationActive)
                         form.AppActivate();
                       else
                         form.AppDeActivate();
                     });
    const int result = QApplication::exec();
    // Live threads end before any window is destroyed.
    platform::Thread::shutdownAll();
    return result;
  };
  const int result = runMainBlock(steps);

  platform::installClipboard(nullptr);
  platform::installHelp(nullptr);
  platform::installShell(nullptr);
  platform::installModalDialogService(nullptr);
  platform::installDialogService(nullptr);
  return result;
}
