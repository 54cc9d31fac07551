// Save Point File and Open Point File: the found points to a ".blp" file and back, on
// the main thread, each through its own non-native file dialog.

#include <QEvent>
#include <QFile>
#include <QFileDialog>

#include <optional>
#include <string>

#include "analysis/Document.h"
#include "editor/Folders.h"
#include "editor/Settings.h"
#include "editor/forms/MainForm.h"
#include "export/PointFile.h"
#include "export/SaveNames.h"
#include "platform/AtomicFile.h"
#include "platform/Dialogs.h"
#include "platform/forms/QtChoosers.h"

namespace {

constexpr const char* kPointFilter = "Brackenloop point files (*.blp)";
constexpr const char* kRefusedText =
    "Unable to load point file;\r\n\r\nFile is corrupted or is not a point file.";

// Centres a dialog on the main window like the other dialogs, once it has the size it
// opens with.
class CentredOnShow final : public QObject {
 public:
  explicit CentredOnShow(const QWidget& window) : window_(window) {}
  // On Show, moves the dialog so its centre lands on the centre of the window's frame; returning
  // false lets the event carry on.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
      auto* dialog = static_cast<QWidget*>(watched);
      dialog->move(window_.frameGeometry().center() - dialog->rect().center());
    }
    return false;
  }

 private:
  // Held by reference, so the filter must not outlive the window.
  const QWidget& window_;
};

// Opens in the settings folder through existingFolder. Saving accepts any name and opening only an
// existing file, and "blp" is added when no suffix is typed. When a file is chosen, folder is
// rewritten so the settings keep that folder.
std::optional<std::string> choosePointFile(QWidget* parent, const char* name, const char* title,
                                           const QString& filters, std::string& folder,
                                           QFileDialog::AcceptMode mode) {
  QFileDialog dialog(parent, title, QFile::decodeName(editor::existingFolder(folder).c_str()),
                     filters);
  dialog.setAcceptMode(mode);
  dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                     : QFileDialog::ExistingFile);
  dialog.setDefaultSuffix("blp");
  // The filter lives on the stack for the whole modal run of chooseFile.
  CentredOnShow centred(*parent);
  dialog.installEventFilter(&centred);
  const std::optional<std::string> chosen = platform::chooseFile(dialog, name);
  if (chosen) folder = exporting::folderOf(*chosen);
  return chosen;
}

}  // namespace

void TMainForm::SavePointClick() {
  const std::optional<std::string> chosen =
      choosePointFile(this, "saveblvd", "Save point file", kPointFilter,
                      editor::settings.SavePointFolder, QFileDialog::AcceptSave);
  if (!chosen) return;
  // The file is written atomically; on failure the box shows the name and the system's reason.
  const platform::SaveStatus status = platform::saveFileAtomically(
      *chosen, exporting::encodePointFile(doc::FoundCount, doc::FoundPoints));
  if (!status.saved)
    platform::messageBox(platform::BoxIcon::Error,
                         "Cannot create file \"" + *chosen + "\". " + status.reason);
}

void TMainForm::OpenPointClick() {
  const std::optional<std::string> chosen = choosePointFile(
      this, "OpenBLVD", "Load point file",
      QString(kPointFilter) + ";;All files (*)", editor::settings.OpenPointFolder,
      QFileDialog::AcceptOpen);
  if (!chosen) return;
  const std::optional<std::vector<uint8_t>> bytes = exporting::readPointFile(*chosen);
  // A read failure and a decode failure both end in the same refusal; decoding takes the current
  // sample size and channel count.
  const std::optional<exporting::PointFileTable> table =
      bytes ? exporting::decodePointFile(*bytes, doc::SampleSize, doc::SampleChannels)
            : std::nullopt;
  if (!table) {
    platform::messageBox(platform::BoxIcon::Error, kRefusedText);
    return;
  }
  // The points and the count are replaced together, and the overflow state is cleared after them.
  doc::FoundPoints = table->points;
  doc::FoundCount = table->count;
  doc::clearFoundOverflow();
  TrackBar1Change();
}
