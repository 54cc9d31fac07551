#pragma once
// The main window as the view and undo commands see it; the window is their document
// host and their transport itself.

#include <QAction>
#include <QString>

#include <string>

#include "editor/UndoModel.h"
#include "editor/ViewModel.h"
#include "editor/forms/MainForm.h"
#include "editor/forms/WaveBox.h"

class FormView final : public editor::ViewWindow {
 public:
  explicit FormView(TMainForm& form) : form_(form) {}

  int waveWidth() const override { return form_.waveBox()->width(); }
  void placeLocatorButtons(const editor::LocatorButtons& place) override {
    form_.placeLocatorButtons(place);
  }
  void DrawBars() override { form_.drawBarStrips(); }
  void setTopBarHeight(int height) override { form_.setTopBarHeight(height); }
  void setChannelCaption(const std::string& text) override {
    form_.action("CButton")->setText(QString::fromStdString(text));
  }

  editor::ViewModel model() { return editor::ViewModel(form_, form_, *this); }
  editor::UndoModel undo() { return editor::UndoModel(form_, form_, *this); }

 private:
  TMainForm& form_;
};
