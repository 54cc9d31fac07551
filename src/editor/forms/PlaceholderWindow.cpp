#include "editor/forms/PlaceholderWindow.h"

#include <QLabel>
#include <QVBoxLayout>

PlaceholderWindow::PlaceholderWindow(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle("Brackenloop");
  auto* body = new QWidget(this);
  auto* layout = new QVBoxLayout(body);
  fileLabel_ = new QLabel("No File Loaded", body);
  layout->addWidget(fileLabel_);
  setCentralWidget(body);
  resize(480, 200);
}
