#pragma once
// The program's main block: the splash, the main window, the other auto-created windows
// in their order, the message loop, and the windows' end, the main window last.

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/Player.h"
#include "editor/forms/MainFormOptions.h"

class TMainForm;

struct MainBlockSteps {
  // Runs the message loop with the main window up; its answer is the program's.
  std::function<int(TMainForm&)> runLoop;
  // Each step as it happens, for tests.
  std::vector<std::string>* trace = nullptr;
  // The command line the main window looks at; the application's without it.
  std::optional<QStringList> commandLine;
  // The player the main window gets; the loop player without it.
  std::function<std::unique_ptr<editor::Player>()> makePlayer;
  // What the main window is told besides its player.
  MainFormOptions options;
};

// Needs the QApplication made (the block's first step).
int runMainBlock(const MainBlockSteps& steps);
