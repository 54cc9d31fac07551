#pragma once
// The program's window until the main window exists: the open file and its format.

#include <QMainWindow>

#include <string>

class QLabel;

class PlaceholderWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit PlaceholderWindow(QWidget* parent = nullptr);

  // Checks and reads the file; shows it, or the program's message when it cannot.
  void openFile(const std::string& path);

 private:
  QLabel* addLabel(const char* name, const QString& text);

  QLabel* fileLabel_;
  QLabel* formatLabel_;
  QLabel* sizeLabel_;
  QLabel* sampleSizeLabel_;
};
