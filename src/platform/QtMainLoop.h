#pragma once

namespace platform {
// Wakes the Qt event loop of the running QCoreApplication for the main-thread queue.
void installQtMainLoop();
}
