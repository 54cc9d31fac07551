// Open, a drop, the reopen list and Revert: their questions, checks and loads.

#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "LoadFixture.h"
#include "analysis/DocumentResets.h"
#include "analysis/LoadCommands.h"
#include "analysis/LoadQuestions.h"
#include "analysis/RecentFiles.h"

namespace {

using platform::BoxButton;
using platform::BoxIcon;
using testing_support::dialogs;

// Each test starts with a loaded, unmodified document and compares against its path.
class LoadCommands : public testing_support::LoadTest {
 protected:
  // An open document whose device is open, as after a load.
  void SetUp() override {
    LoadTest::SetUp();
    // 1000 stereo frames at two bytes per sample make the 4000 bytes that expectDocumentKept
    // checks as SampleSize.
    loadDocument(wav("open.wav", 2, 1000));
    openPath = doc::CurrentFile;
  }

  // A kept document has the same path, size and loaded flag, and no SetBusy call was recorded,
  // meaning no load was started.
  void expectDocumentKept() const {
    EXPECT_EQ(doc::CurrentFile, openPath);
    EXPECT_EQ(doc::SampleSize, 4000);
    EXPECT_TRUE(doc::FileLoaded);
    EXPECT_FALSE(host.recorded("SetBusy()"));
  }

  std::string openPath;
};

enum class Command { Open, Drop, Reopen };

// Drives each of the three load commands with the same path, so parameterised tests can treat them
// alike. Open goes through the scripted dialog's choice, Drop through a one-file list, and Reopen
// through slot 1 of the recent-files list.
void run(Command command, testing_support::ScriptedLoadDialog& dialog, const std::string& path) {
  switch (command) {
    case Command::Open:
      dialog.choice = path;
      analysis::OpenFile();
      return;
    case Command::Drop:
      analysis::WMDropFiles({path});
      return;
    case Command::Reopen:
      analysis::recentFiles().set(1, path);
      analysis::SubOpenItem1Click(1);
      return;
  }
}

// ---- Files that fail the check -------------------------------------------------------

struct FailedCheckCase {
  std::string name;
  Command command;
  enum class File { EightBit, Text, Fifo } file;
  std::string text;
  BoxIcon icon;
};

class FailedCheck : public LoadCommands, public testing::WithParamInterface<FailedCheckCase> {
 protected:
  // Eight-bit and text files are written directly; the Fifo case falls out of the switch and makes
  // a named pipe at the scratch path.
  std::string makeFile() {
    switch (GetParam().file) {
      case FailedCheckCase::File::EightBit:
        return wav("x.wav", 2, 1000, 8);
      case FailedCheckCase::File::Text:
        return textFile("x.wav");
      case FailedCheckCase::File::Fifo:
        break;
    }
    const std::string path = fixtures::scratchPath("x.wav");
    // mkfifo fails if the path already exists, so a leftover x.wav would fail this check.
    EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0);
    return path;
  }
};

// Nothing is loaded, the document stays, and its device is open again.
TEST_P(FailedCheck, ShowsItsMessageAndKeepsTheDocument) {
  const std::string path = makeFile();
  // The queued Ok answers the single message box that the failed check shows.
  dialogs().answer(BoxButton::Ok);
  run(GetParam().command, dialog, path);
  // settle runs the main loop, so anything the command queued has finished before the checks.
  settle();
  ASSERT_EQ(boxTexts(), std::vector<std::string>{GetParam().text});
  EXPECT_EQ(dialogs().boxes()[0].request.icon, GetParam().icon);
  expectDocumentKept();
  // The device was closed for the command and must be opened again, even though nothing was
  // loaded.
  EXPECT_TRUE(host.playerOpen());
}

using File = FailedCheckCase::File;
// The same 8-bit file gives different messages: Open and Drop report kUnrecognisedType, while
// Reopen reports kIncorrectFormat. Files that cannot be read use the Error icon; format messages
// use Warning.
INSTANTIATE_TEST_SUITE_P(
    Commands, FailedCheck,
    testing::Values(FailedCheckCase{"OpenEightBit", Command::Open, File::EightBit,
                                    analysis::kUnrecognisedType, BoxIcon::Warning},
                    FailedCheckCase{"DropEightBit", Command::Drop, File::EightBit,
                                    analysis::kUnrecognisedType, BoxIcon::Warning},
                    FailedCheckCase{"ReopenEightBit", Command::Reopen, File::EightBit,
                                    analysis::kIncorrectFormat, BoxIcon::Warning},
                    FailedCheckCase{"OpenText", Command::Open, File::Text, analysis::kUnableToLoad,
                                    BoxIcon::Error},
                    FailedCheckCase{"OpenFifo", Command::Open, File::Fifo, analysis::kUnableToLoad,
                                    BoxIcon::Error},
                    FailedCheckCase{"DropFifo", Command::Drop, File::Fifo, analysis::kUnableToLoad,
                                    BoxIcon::Error},
                    FailedCheckCase{"ReopenFifo", Command::Reopen, File::Fifo,
                                    analysis::kUnableToLoad, BoxIcon::Error}),
    [](const auto& info) { return info.param.name; });

// No settle is needed: the folder is refused before anything is queued on the main loop.
TEST_F(LoadCommands, AFolderNamedLikeASampleIsRefusedAtOnce) {
  const std::string path = fixtures::scratchPath("folder.wav");
  std::filesystem::create_directories(path);
  dialogs().answer(BoxButton::Ok);
  run(Command::Open, dialog, path);
  EXPECT_EQ(boxTexts(), std::vector<std::string>{analysis::kUnableToLoad});
  expectDocumentKept();
}

// ---- Open ----------------------------------------------------------------------------

TEST_F(LoadCommands, OpenLoadsTheChosenFileAndStartsThereNextTime) {
  const std::string path = wav("chosen.wav", 1, 300);
  run(Command::Open, dialog, path);
  // Busy is already set before settle, because the load itself runs later on the main loop.
  EXPECT_TRUE(doc::Busy);
  settle();
  EXPECT_EQ(doc::CurrentFile, path);
  // 300 mono 16-bit frames give 600 bytes.
  EXPECT_EQ(doc::SampleSize, 600);
  // The next Open dialog starts in the chosen file's folder, with an empty file name.
  EXPECT_EQ(dialog.InitialDir, std::filesystem::path(path).parent_path().string());
  EXPECT_TRUE(dialog.FileName.empty());
  EXPECT_EQ(loadsStarted(), 1);
}

TEST_F(LoadCommands, ACancelledDialogGivesTheDeviceBack) {
  // No choice is set on the scripted dialog, so it runs once and is cancelled.
  analysis::OpenFile();
  EXPECT_EQ(dialog.runs, 1);
  EXPECT_TRUE(host.playerOpen()) << "the dialog closed it";
  // openPlayer is recorded exactly once, when the device is given back after the dialog closes it.
  EXPECT_EQ(count("openPlayer()"), 1);
  expectDocumentKept();
}

TEST_F(LoadCommands, WithoutADocumentACancelOpensNoDevice) {
  // The calls from closing are cleared, so only OpenFile's own calls are checked.
  analysis::CloseFile();
  host.calls().clear();
  analysis::OpenFile();
  EXPECT_FALSE(host.recorded("openPlayer()"));
}

// ---- The save question ---------------------------------------------------------------

struct SaveQuestionCase {
  std::string name;
  BoxButton answer;
  std::optional<bool> saved;  // how the save that a Yes started ends
  bool goesOn;
};

class SaveQuestion : public LoadCommands, public testing::WithParamInterface<SaveQuestionCase> {};

// Every command that replaces the document asks first, and goes on only when the
// edits are saved or given up.
TEST_P(SaveQuestion, GoesOnOnlyAfterNoOrASuccessfulSave) {
  const std::string next = wav("next.wav", 1, 200);
  // Every answer is tried with all three commands in turn, starting each time from the reloaded
  // open.wav.
  for (const Command command : {Command::Open, Command::Drop, Command::Reopen}) {
    SCOPED_TRACE(int(command));
    // Boxes, host calls and dialog runs are reset so each command's counts stand on their own.
    dialogs().reset();
    host.calls().clear();
    dialog.runs = 0;
    // Without a modification there would be no question to answer.
    markModified();
    dialogs().answer(GetParam().answer);
    run(command, dialog, next);
    ASSERT_EQ(dialogs().boxes().size(), 1u);
    const auto& box = dialogs().boxes()[0].request;
    EXPECT_EQ(box.text, "Save changes to " + openPath + "?");
    EXPECT_EQ(box.caption, "Current File Not Saved");
    EXPECT_EQ(box.buttons,
              (std::vector<BoxButton>{BoxButton::Yes, BoxButton::No, BoxButton::Cancel}));
    // After a Yes, the host's save is left running; nothing may start until finishSave reports its
    // outcome.
    if (GetParam().saved) {
      EXPECT_TRUE(host.saveRunning());
      EXPECT_FALSE(host.recorded("SetBusy()")) << "nothing goes on while the save runs";
      EXPECT_EQ(dialog.runs, 0);
      host.finishSave(*GetParam().saved);
    }
    settle();
    EXPECT_EQ(doc::CurrentFile, GetParam().goesOn ? next : openPath);
    if (command == Command::Open) {
      // The Open dialog runs only after the question lets the command go on, so Cancel or a failed
      // save shows no dialog.
      EXPECT_EQ(dialog.runs, GetParam().goesOn ? 1 : 0);
    }
    // Loading openPath back keeps the next iteration's question text, "Save changes to " plus
    // openPath, correct.
    if (GetParam().goesOn) loadDocument(openPath);
  }
}

// Cancel and a failed save stop the command; No and a successful save let it go on.
INSTANTIATE_TEST_SUITE_P(
    Answers, SaveQuestion,
    testing::Values(SaveQuestionCase{"Cancel", BoxButton::Cancel, std::nullopt, false},
                    SaveQuestionCase{"No", BoxButton::No, std::nullopt, true},
                    SaveQuestionCase{"YesSaved", BoxButton::Yes, true, true},
                    SaveQuestionCase{"YesSaveFailed", BoxButton::Yes, false, false}),
    [](const auto& info) { return info.param.name; });

TEST_F(LoadCommands, NoQuestionWithThePromptOff) {
  markModified();
  // With the host's prompt turned off, a modified document is replaced with no question, and the
  // dialog runs straight away.
  host.promptOnClose_ = false;
  analysis::OpenFile();
  EXPECT_TRUE(boxTexts().empty());
  EXPECT_EQ(dialog.runs, 1);
}

// ---- Drop ----------------------------------------------------------------------------

TEST_F(LoadCommands, ADropLoadsTheFirstFileOnly) {
  const std::string first = wav("first.wav", 1, 100);
  const std::string second = wav("second.wav", 1, 100);
  // Only the first of the dropped files is loaded, and its folder becomes the next dialog's
  // starting folder.
  analysis::WMDropFiles({first, second});
  settle();
  EXPECT_EQ(doc::CurrentFile, first);
  EXPECT_EQ(loadsStarted(), 1);
  EXPECT_EQ(dialog.InitialDir, std::filesystem::path(first).parent_path().string());
}

TEST_F(LoadCommands, AnEmptyDropDoesNothing) {
  // An empty list returns before anything reaches the host.
  analysis::WMDropFiles({});
  EXPECT_TRUE(host.calls().empty());
  expectDocumentKept();
}

// A drop keeps no length limit on the path.
TEST_F(LoadCommands, ADropWithALongPathLoads) {
  // The folder grows in segments of 60 characters plus a slash until it is at least 300 characters
  // long, then long.wav is copied into it.
  std::string folder = fixtures::scratchPath("");
  while (folder.size() < 300) folder += std::string(60, 'd') + "/";
  std::filesystem::create_directories(folder);
  const std::string path = folder + "long.wav";
  fixtures::writeFile(path, fixtures::readWholeFile(wav("short.wav", 1, 50)));
  analysis::WMDropFiles({path});
  settle();
  EXPECT_EQ(doc::CurrentFile, path);
}

// ---- Revert --------------------------------------------------------------------------

TEST_F(LoadCommands, RevertAsksThenLoadsTheOpenFileAgain) {
  // Yes answers the revert question; the reload then goes through the same load as Open.
  dialogs().answer(BoxButton::Yes);
  analysis::RevertItemClick();
  ASSERT_EQ(dialogs().boxes().size(), 1u);
  const auto& box = dialogs().boxes()[0].request;
  EXPECT_EQ(box.text, "Are you sure you wish to revert to the original sample?");
  EXPECT_EQ(box.icon, BoxIcon::Warning);
  EXPECT_EQ(box.buttons, (std::vector<BoxButton>{BoxButton::Yes, BoxButton::No}));
  // FileName is set to "*.wav" before settle runs, and also when the answer is No.
  EXPECT_EQ(dialog.FileName, "*.wav");
  settle();
  EXPECT_EQ(loadsStarted(), 1);
  EXPECT_EQ(doc::CurrentFile, openPath);
  EXPECT_EQ(dialog.InitialDir, std::filesystem::path(openPath).parent_path().string());
}

TEST_F(LoadCommands, RevertNoKeepsTheDocument) {
  dialogs().answer(BoxButton::No);
  analysis::RevertItemClick();
  expectDocumentKept();
  EXPECT_EQ(dialog.FileName, "*.wav");
}

TEST_F(LoadCommands, RevertOfAFileNowEightBitKeepsTheDocument) {
  // The open file is overwritten with 8-bit data, so the check that runs during Revert refuses it.
  fixtures::writeFile(openPath, fixtures::readWholeFile(wav("eight.wav", 2, 100, 8)));
  dialogs().answer(BoxButton::Yes);
  // The second answer, Ok, closes the format message that follows the Yes.
  dialogs().answer(BoxButton::Ok);
  analysis::RevertItemClick();
  // Box 0 is the revert question; box 1 is the message from the failed check.
  EXPECT_EQ(boxTexts()[1], analysis::kUnrecognisedType);
  expectDocumentKept();
}

}  // namespace
