#pragma once
// The program's window until the main window exists: the open file and its format.

#include <QMainWindow>

#include <string>

#include "analysis/DocumentHost.h"

class QLabel;

// It hosts the document until the main window takes over.
class PlaceholderWindow : public QMainWindow, public analysis::DocumentHost {
  Q_OBJECT
 public:
  explicit PlaceholderWindow(QWidget* parent = nullptr);
  ~PlaceholderWindow() override;

  // Checks and reads the file; shows it, or the program's message when it cannot.
  void openFile(const std::string& path);

 std::string caption() const override;
  void setCaption(const std::string& text) override;
  void setStatusText(int panel, const std::string& text) override;

 private:
  QLabel* addLabel(const char* name, const QString& text);

  QLabel* fileLabel_;
  QLabel* formatLabel_;
  QLabel* sizeLabel_;
  QLabel* sampleSizeLabel_;
};
