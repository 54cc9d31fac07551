// The folders the file dialogs open in: a stored folder while it exists, else the open
// file's folder, else home; as a table, then through the real open dialog and through
// the main window's setting.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "analysis/Document.h"
#include "analysis/forms/EasyOpenDialog.h"
#include "editor/Folders.h"
#include "support/MainFormFixture.h"
#include "support/EnvVar.h"
#include "support/PlayerStandIn.h"
#include "support/Settle.h"
#include "support/WaveFixtures.h"

namespace fs = std::filesystem;
using testing_support::EnvVar;

namespace {

class DialogFolders : public editor_testing::MainFormFixture {
 protected:
  void SetUp() override {
    MainFormFixture::SetUp();
    for (const char* folder : {"home", "kept", "loops"}) fs::create_directories(at(folder));
    home_.emplace("HOME", at("home").c_str());
    doc::CurrentFile.clear();
  }
  void TearDown() override {
    testing_support::settleLoadAndAnalysis();
    home_.reset();
    doc::SampleStream.clear();
    doc::SampleSize = 0;
    MainFormFixture::TearDown();
  }

  fs::path at(const char* name) const { return tempFolder / name; }

  // A tenth of a second of mono in loops/.
  std::string loopInLoops() const {
    const std::string file = (at("loops") / "beat.wav").string();
    const fixtures::Bytes audio = fixtures::pattern(4410, 1, 16, fixtures::Order::Little);
    fixtures::writeFile(file, fixtures::wavFile({}, audio));
    return file;
  }

  // The next modal file dialog: its folder goes to openedIn, then `then` answers it
  // (a reject when there is none).
  void onNextDialog(std::function<void(QFileDialog&)> then = {}) {
    openedIn.clear();
    QTimer::singleShot(0, [this, then = std::move(then)] {
      QWidget* modal = QApplication::activeModalWidget();
      // The open dialog window holds its file dialog inside.
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      if (!dialog && modal) dialog = modal->findChild<QFileDialog*>();
      if (!dialog) return;
      openedIn = QFile::encodeName(dialog->directory().absolutePath()).toStdString();
      if (then) return then(*dialog);
      dialog->reject();
    });
  }

  std::string openedIn;
  std::optional<EnvVar> home_;
};

TEST_F(DialogFolders, TheStoredFolderWhileItExistsElseTheOpenFilesElseHome) {
  const std::string kept = at("kept").string();
  const std::string gone = at("gone").string();
  const std::string file = (at("kept") / "take.wav").string();
  fixtures::writeFile(file, {});
  const std::string inLoops = (at("loops") / "beat.wav").string();
  struct Case {
    std::string stored;
    std::string current;  // the open file; empty for none
    fs::path opens;
  };
  const Case cases[] = {
      {kept, "", at("kept")},
      {kept, inLoops, at("kept")},
      {gone, "", at("home")},
      {gone, inLoops, at("loops")},
      {"", "", at("home")},
      {"", inLoops, at("loops")},
      // Not folders of this system, or no folder at all.
      {"c:\\windows\\desktop", inLoops, at("loops")},
      {"kept", inLoops, at("loops")},
      {file, inLoops, at("loops")},
      // The open file's folder has gone too; a pasted document has none.
      {gone, (at("gone") / "beat.wav").string(), at("home")},
      {gone, "Untitled", at("home")},
  };
  // Where a relative "kept" would be found.
  const fs::path before = fs::current_path();
  fs::current_path(tempFolder);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored + " with \"" + c.current + "\"");
    doc::CurrentFile = c.current;
    EXPECT_EQ(editor::existingFolder(c.stored), c.opens.string());
  }
  fs::current_path(before);
  EXPECT_EQ(editor::homeFolder(), at("home").string());
}

TEST_F(DialogFolders, TheOpenDialogOpensInTheOpenFilesFolderWhenItsOwnHasGone) {
  testing_support::PlayerStandIn player;
  TOdForm dialog(player, [] {});
  struct Case {
    fs::path initial;
    std::string current;
    fs::path opens;
  };
  const Case cases[] = {
      {at("kept"), (at("loops") / "beat.wav").string(), at("kept")},
      {at("gone"), (at("loops") / "beat.wav").string(), at("loops")},
      {at("gone"), "", at("home")},
      {"", "", at("home")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.initial.string() + " with \"" + c.current + "\"");
    dialog.InitialDir = c.initial.string();
    doc::CurrentFile = c.current;
    onNextDialog();
    EXPECT_FALSE(dialog.execute());
    EXPECT_EQ(openedIn, c.opens.string());
    EXPECT_EQ(dialog.InitialDir, c.initial.string());
  }
}

// The open dialog starts in OpenDir while it exists, and the close keeps the folder of
// the file opened last.
TEST_F(DialogFolders, TheOpenDialogStartsInItsSettingAndTheCloseKeepsWhereItWent) {
  const std::string file = loopInLoops();
  struct Case {
    std::string stored;
    fs::path opens;
  };
  const Case cases[] = {
      {at("kept").string(), at("kept")},
      {at("gone").string(), at("home")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    storeValue("OpenDir", c.stored);
    auto window = startWindow();
    onNextDialog([&file](QFileDialog& dialog) {
      dialog.selectFile(QFile::decodeName(file.c_str()));
      static_cast<QDialog&>(dialog).accept();
    });
    window->OpenFile();
    testing_support::settleLoadAndAnalysis();
    EXPECT_EQ(openedIn, c.opens.string());
    EXPECT_EQ(doc::CurrentFile, file);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(storedValue("OpenDir"), at("loops").string());
    window.reset();
    doc::SampleStream.clear();
    doc::CurrentFile.clear();
    doc::FileLoaded = false;
  }
}

// A drop before any Open moves the open dialog's folder all the same.
TEST_F(DialogFolders, ADroppedFilesFolderIsKeptForTheOpenDialog) {
  const std::string file = loopInLoops();
  storeValue("OpenDir", at("kept").string());
  auto window = startWindow();
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QFile::decodeName(file.c_str()))});
  QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  static_cast<QObject*>(window.get())->event(&drop);
  testing_support::settleLoadAndAnalysis();
  ASSERT_EQ(doc::CurrentFile, file);

  onNextDialog();
  window->OpenFile();
  EXPECT_EQ(openedIn, at("loops").string());
  EXPECT_TRUE(window->close());
  EXPECT_EQ(storedValue("OpenDir"), at("loops").string());
}

}  // namespace
