#pragma once
// The open dialog as a test of the main block meets it: a fresh store asks for it at
// start-up, and a modal window would wait for good. Every open is cancelled; each notes
// whether the main window stood on the screen by then, and whether the last window the
// main block makes (the request window) existed.

#include <QApplication>
#include <QWidget>

#include <vector>

#include "analysis/LoadDialog.h"

namespace testing_support {

class CancellingOpenDialog final : public analysis::LoadDialog {
 public:
  CancellingOpenDialog() { analysis::installLoadDialog(this); }
  ~CancellingOpenDialog() override {
    if (analysis::loadDialog() == this) analysis::installLoadDialog(nullptr);
  }
  CancellingOpenDialog(const CancellingOpenDialog&) = delete;
  CancellingOpenDialog& operator=(const CancellingOpenDialog&) = delete;

  bool execute() override {
    int shown = 0;
    int made = 0;
    for (QWidget* window : QApplication::topLevelWidgets()) {
      shown += window->objectName() == "MainForm" && window->isVisible();
      made += window->objectName() == "SReqForm";
    }
    mainWindowShown.push_back(shown);
    lastWindowMade.push_back(made);
    return false;
  }

  std::vector<int> mainWindowShown;
  std::vector<int> lastWindowMade;
};

}  // namespace testing_support
