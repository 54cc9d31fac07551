#pragma once
// The open dialog until its own window exists: a plain, non-native file dialog that
// starts in InitialDir (when that folder still exists) and lists the two sound formats.

#include "analysis/LoadDialog.h"

class QWidget;

class OpenDialogStandIn : public analysis::LoadDialog {
 public:
  explicit OpenDialogStandIn(QWidget* parent) : parent_(parent) {}
  bool execute() override;

 private:
  QWidget* parent_;
};
