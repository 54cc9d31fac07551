// The main window's ways to open a file: the Open command, a drop, the reopen list,
// Revert, the command line and the focus reload, each handed to the load commands; and
// Close, which empties the document.

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <string>
#include <vector>

#include "analysis/DocumentResets.h"
#include "analysis/FocusReload.h"
#include "analysis/LoadCommands.h"
#include "analysis/LoadFile.h"
#include "analysis/forms/EasyOpenDialog.h"
#include "editor/forms/LaterWindows.h"
#include "editor/Settings.h"
#include "editor/forms/MainForm.h"

namespace {
std::vector<std::string> localFiles(const QMimeData* data) {
  std::vector<std::string> paths;
  if (!data) return paths;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
  return paths;
}
}  // namespace

void TMainForm::ensureOpenDialog() {
  // A dialog installed before the window (the tests' script) stays in charge.
  if (analysis::loadDialog()) return;
  // It starts where the last run left it and installs itself; the close keeps where this
  // run leaves it.
  openDialog_ = std::make_unique<TOdForm>(player(), [this] { Button24Click(); }, this);
}

void TMainForm::takeOpenFolder() {
  const analysis::LoadDialog* dialog = openDialog_.get();
  if (!dialog && laterWindows_) dialog = laterWindows_->OdForm.get();
  if (dialog) editor::settings.OpenFolder = dialog->InitialDir;
}

void TMainForm::dropOpenDialog() {
  if (openDialog_ && analysis::loadDialog() == openDialog_.get())
    analysis::installLoadDialog(nullptr);
  openDialog_.reset();
}

void TMainForm::OpenFile() {
  ensureOpenDialog();
  analysis::OpenFile();
}

void TMainForm::LoadFile(const QString& path) {
  analysis::LoadFile(QFile::encodeName(path).toStdString());
}

void TMainForm::openCommandLineFile() {
  if (commandLine_.size() < 2) return;
  analysis::LoadCommandLineFile(QFile::encodeName(commandLine_.value(1)).toStdString());
}

void TMainForm::SubOpenItem1Click() {
  const auto* item = qobject_cast<const QAction*>(sender());
  if (!item) return;
  for (int i = 0; i < editor::kRecentFileCount; ++i)
    if (action("SubOpenItem" + std::to_string(i + 1)) == item)
      return analysis::SubOpenItem1Click(i);
}

void TMainForm::RevertItemClick() {
  ensureOpenDialog();
  analysis::RevertItemClick();
}

void TMainForm::CloseFile() { analysis::CloseFile(); }

void TMainForm::AppActivate() { analysis::AppActivate(); }

void TMainForm::AppDeActivate() { analysis::AppDeActivate(); }

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
  if (!localFiles(event->mimeData()).empty()) event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
  std::vector<std::string> paths = localFiles(event->mimeData());
  if (paths.empty()) return;
  event->acceptProposedAction();
  // A drop moves the open dialog's folder too.
  ensureOpenDialog();
  // The drop source waits for this handler; the questions come after it.
  QTimer::singleShot(0, this, [paths = std::move(paths)] { analysis::WMDropFiles(paths); });
}
