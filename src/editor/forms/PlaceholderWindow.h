#pragma once
// The program's window until the main window exists: the open file and its format.

#include <QMainWindow>

class QLabel;

class PlaceholderWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit PlaceholderWindow(QWidget* parent = nullptr);

 private:
  QLabel* fileLabel_;
};
