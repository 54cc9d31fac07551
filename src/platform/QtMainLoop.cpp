/*
 * Installs a main-loop wake that queues mainloop::runPending on the QCoreApplication's event loop,
 * and does nothing while no application exists.
 */
#include "platform/QtMainLoop.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "platform/MainLoop.h"

namespace platform {

void installQtMainLoop() {
  mainloop::install([] {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(app, [] { mainloop::runPending(); }, Qt::QueuedConnection);
  });
}

}  // namespace platform
