/*
 * Shows a plain window of four stacked labels and serves as the analysis document host while it
 * exists: the constructor installs it, and the destructor installs nullptr in its place. openFile
 * hands the path to openSampleFile and, when that yields a sample, copies its file name, format,
 * size and sample size into the labels; when it yields nothing, the labels keep their previous
 * text. The caption and the status text map onto the window title and the status bar.
 */
#include "editor/forms/PlaceholderWindow.h"

#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>

#include "editor/forms/PlaceholderOpen.h"

PlaceholderWindow::PlaceholderWindow(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle("Brackenloop");
  auto* body = new QWidget(this);
  setCentralWidget(body);
  new QVBoxLayout(body);
  fileLabel_ = addLabel("fileLabel", "No File Loaded");
  // These three labels stay empty until a file opens.
  formatLabel_ = addLabel("formatLabel", {});
  sizeLabel_ = addLabel("sizeLabel", {});
  sampleSizeLabel_ = addLabel("sampleSizeLabel", {});
  resize(480, 200);
  analysis::installDocumentHost(this);
}

PlaceholderWindow::~PlaceholderWindow() { analysis::installDocumentHost(nullptr); }

std::string PlaceholderWindow::caption() const { return windowTitle().toStdString(); }

void PlaceholderWindow::setCaption(const std::string& text) {
  setWindowTitle(QString::fromStdString(text));
}

// Only panel 1 reaches the status bar; any other panel number is ignored.
void PlaceholderWindow::setStatusText(int panel, const std::string& text) {
  if (panel == 1) statusBar()->showMessage(QString::fromStdString(text));
}

// The constructor must give the central widget its layout first, because each label is appended to
// that layout.
QLabel* PlaceholderWindow::addLabel(const char* name, const QString& text) {
  auto* label = new QLabel(text, centralWidget());
  label->setObjectName(name);
  centralWidget()->layout()->addWidget(label);
  return label;
}

void PlaceholderWindow::openFile(const std::string& path) {
  const std::optional<OpenedSample> opened = openSampleFile(path);
  if (!opened) return;
  fileLabel_->setText(QString::fromStdString(opened->fileName));
  formatLabel_->setText(QString::fromStdString(opened->formatLabel));
  sizeLabel_->setText(QString::fromStdString(opened->sizeLabel));
  sampleSizeLabel_->setText(QString("SampleSize: %1 bytes").arg(opened->sampleSize));
}
