// The main window's life: the main block, first and failing starts, the close question
// and its save, the undo file, the stored bounds, settings and toolbar layout.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "analysis/Document.h"
#include "support/CancellingOpenDialog.h"
#include "support/MainFormFixture.h"
#include "editor/Settings.h"
#include "editor/ConfigValues.h"
#include "editor/forms/LaterWindows.h"
#include "editor/forms/MainBlock.h"
#include "editor/forms/Unit2.h"
#include "platform/Dialogs.h"
#include "platform/Registry.h"
#include "support/EnvVar.h"
#include "support/FifoWatchdog.h"
#include "support/FileSizeLimit.h"
#include "support/PlayerStandIn.h"
#include "support/RenameWatch.h"
#include "support/ScriptedDialogs.h"

namespace fs = std::filesystem;
using platform::BoxButton;
using platform::BoxIcon;
using testing_support::dialogs;

namespace {

// Returns the permission bits as octal text, so an owner-only file gives "600"; the 0777 mask
// drops the file type and the special bits, and a failed stat gives "missing" in place of a mode.
std::string modeOf(const fs::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return "missing";
  char text[8];
  std::snprintf(text, sizeof text, "%o", unsigned(st.st_mode & 0777));
  return text;
}

// Keeps the boxes' texts in the order they were asked, so a test can compare the whole sequence of
// messages at once.
std::vector<std::string> texts(const std::vector<testing_support::ScriptedDialogs::Record>& boxes) {
  std::vector<std::string> shown;
  for (const auto& box : boxes) shown.push_back(box.request.text);
  return shown;
}

// Reads in binary so the store's line endings and escapes are compared byte for byte.
std::string fileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Each test starts its own window through the fixture; the members here add a started-and-edited
// window, a scripted save and one shared log of the player's calls.
class MainFormLife : public editor_testing::MainFormFixture {
 protected:
  // The main block's tests meet this one in place of a modal window.
  testing_support::CancellingOpenDialog openDialog;

  // A window with an edited document open and its device open, answering the player's
  // calls into log.
  std::unique_ptr<TMainForm> startEdited() {
    auto player = std::make_unique<testing_support::PlayerStandIn>(log);
    auto window = startWindow({}, std::move(player));
    // These document globals make the window hold a loaded file with four bytes in its stream; the
    // close question names CurrentFile, giving "Save changes to /tmp/loop.wav?".
    doc::FileLoaded = true;
    doc::CurrentFile = "/tmp/loop.wav";
    doc::SampleStream.clear();
    const uint8_t sample[4] = {1, 2, 3, 4};
    doc::SampleStream.writeAt(0, sample, 4);
    // The asterisk is the edit mark that a successful scripted save takes off the title.
    window->setWindowTitle("loop.wav* - Brackenloop");
    // 700 by 500 differs from the 640 by 480 default, so a stored Width of 700 proves the bounds
    // came from this window.
    window->resize(700, 500);
    // The device is opened so the close has something to stop and close; clearing the log
    // afterwards leaves only close-time calls, such as the four expected after the No answer.
    window->player().Open();
    log->clear();
    return window;
  }

  // Ends the way a real save's completion does: after two turns of the event loop it
  // clears Busy, and on success the title loses its mark.
  static void scriptSave(TMainForm& window, bool succeeds) {
    // Busy is set at once, and the two nested zero-delay timers keep it set past close() returning
    // and through at least one event-loop turn, so a second close meets a save still running. The
    // timers take the window as their context object, which is what lets the reference captured in
    // them be used.
    window.setSaveCommand([succeeds](TMainForm& saving) {
      saving.SetBusy();
      QTimer::singleShot(0, &saving, [&saving, succeeds] {
        QTimer::singleShot(0, &saving, [&saving, succeeds] {
          saving.ClearBusy();
          if (succeeds) saving.setWindowTitle("loop.wav - Brackenloop");
          saving.SaveEnded(succeeds);
        });
      });
    });
  }

  // Counts exact matches only, so "Close" does not also count "SetChannelVolume(4)" or other
  // calls.
  static int count(const testing_support::PlayerStandIn::Log& calls, const std::string& call) {
    return int(std::count(calls.begin(), calls.end(), call));
  }

  std::shared_ptr<testing_support::PlayerStandIn::Log> log =
      std::make_shared<testing_support::PlayerStandIn::Log>();
};

TEST_F(MainFormLife, AFirstStartOpensTheDesignedWindowAndExitLeavesNoUndoFile) {
  // The main block appends one entry per step to this trace, checked against the expected order
  // after it returns.
  std::vector<std::string> trace;
  MainBlockSteps steps;
  steps.makePlayer = testing_support::makePlayerStandIn;
  steps.trace = &trace;
  steps.commandLine = QStringList{"brackenloop"};
  // runLoop stands in for the message loop, so these checks run while the window is alive and
  // before it is destroyed.
  steps.runLoop = [&](TMainForm& window) {
    // With an empty store the window takes its designed bounds: position 54,104 and size 640 by
    // 480.
    EXPECT_EQ(window.pos(), QPoint(54, 104));
    EXPECT_EQ(window.size(), QSize(640, 480));
    EXPECT_FALSE(window.isMaximized());
    EXPECT_EQ(window.windowTitle(), "Brackenloop");
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(window.StatusPanel(i)->text(),
                (std::vector<QString>{"", "No File Loaded", "", "x1.0"})[i]);
    EXPECT_TRUE(dialogs().boxes().empty());
    // Exactly one undo file exists while the window runs, readable and writable by its owner only.
    const std::vector<fs::path> undo = undoFiles();
    EXPECT_EQ(undo.size(), 1u);
    // The guard keeps undo[0] from being read when the size check above has already failed.
    if (!undo.empty()) {
      EXPECT_EQ(modeOf(undo[0]), "600");
    }
    // The start stores 52 values; the close later brings the count to 55.
    EXPECT_EQ(storedValueCount(), 52u);
    // The exit item closes the window itself, so it is hidden before runLoop returns.
    window.action("FileExitItem")->trigger();
    EXPECT_FALSE(window.isVisible());
    return 0;
  };
  // runMainBlock passes on runLoop's result, here 0.
  EXPECT_EQ(runMainBlock(steps), 0);

  // The undo file is removed once the window has gone.
  EXPECT_TRUE(undoFiles().empty());
  EXPECT_EQ(storedValueCount(), 55u);
  // The splash is shown first; the first four forms are made while it is visible, it is freed, and
  // the remaining five forms are made after it is gone, all before the message loop starts.
  const std::vector<std::string> expected = {
      "TForm2 shown", "TMainForm, splash visible", "TDataModule1, splash visible",
      "TBatchTrans, splash visible", "TSMDIForm, splash visible", "TForm2 freed",
      "TOdForm, splash gone", "TForm6, splash gone", "TSaveForm, splash gone",
      "Tpreform, splash gone", "TSReqForm, splash gone", "message loop", "TMainForm destroyed"};
  EXPECT_EQ(trace, expected);
  // The close writes the window's bounds, its normal state as MWS 0 and the two default switches.
  for (const auto& [name, text] : std::vector<std::pair<std::string, std::string>>{
           {"Width", "640"}, {"Height", "480"}, {"Left", "54"}, {"Top", "104"}, {"Max", "false"},
           {"MWS", "0"}, {"EnableUndo", "true"}, {"AutoPlay", "true"}})
    EXPECT_EQ(storedValue(name).value_or("<absent>"), text) << name;
}

// "Show open dialog on startup" opens the dialog once the message loop runs, and only
// without a file on the command line.
TEST_F(MainFormLife, TheStartUpOpenRunsOnceOnlyWhenSetAndNoFileIsNamed) {
  // Each case gives the stored setting, the command line and the expected record of openings,
  // where an empty list means the dialog never opened.
  const struct {
    const char* name;
    const char* setting;
    QStringList commandLine;
    std::vector<int> opened;
  } cases[] = {
      {"set, no file", "true", {"brackenloop"}, {1}},
      {"set, a file named", "true", {"brackenloop", "/tmp/does-not-exist.wav"}, {}},
      {"not set", "false", {"brackenloop"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The scripted dialogs and openDialog live in the fixture across iterations, so their records
    // are cleared for each case.
    dialogs().reset();
    openDialog.mainWindowShown.clear();
    openDialog.lastWindowMade.clear();
    storeValue("showopendialog", c.setting);
    // A named file that does not exist brings one warning box, answered here with Ok.
    if (c.commandLine.size() > 1) dialogs().answer(BoxButton::Ok);  // the missing file
    MainBlockSteps steps;
    steps.makePlayer = testing_support::makePlayerStandIn;
    steps.commandLine = c.commandLine;
    steps.runLoop = [&](TMainForm& window) {
      // The 50 ms wait lets the posted open run before the check.
      QTest::qWait(50);
      EXPECT_EQ(openDialog.mainWindowShown, c.opened);
      EXPECT_TRUE(window.close());
      return 0;
    };
    runMainBlock(steps);
    // A further wait after the main block has returned shows that the open does not come a second
    // time.
    QTest::qWait(20);
    EXPECT_EQ(openDialog.mainWindowShown, c.opened);  // once, never again
    // Posted, so every window is made before it opens.
    EXPECT_EQ(openDialog.lastWindowMade, c.opened);
  }
}

TEST_F(MainFormLife, AStartWithoutStoreDeviceOrFileWarnsInOrderAndStillRuns) {
  // A regular file as a parent makes the configuration folder impossible to create, so the store
  // cannot be reached.
  std::ofstream(tempFolder / "plain") << "x";
  setenv("BRACKENLOOP_CONFIG_DIR", (tempFolder / "plain" / "config").c_str(), 1);
  // With no audio variable the start finds no device, which gives the second warning.
  unsetenv("BRACKENLOOP_AUDIO");
  // One Ok for each of the three warnings, used in the order they come up.
  for (int i = 0; i < 3; ++i) dialogs().answer(BoxButton::Ok);

  auto window = startWindow({"brackenloop", "/tmp/does-not-exist.wav"});
  const auto& boxes = dialogs().boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(texts(boxes), (std::vector<std::string>{
                              "An error occured when accessing the registry!",
                              "Error! - no soundcard found - check system control panel",
                              "Error opening file - check path!"}));
  // The three warnings differ in icon: none for the store, error for the device, warning for the
  // file.
  EXPECT_EQ(boxes[0].request.icon, BoxIcon::None);
  EXPECT_EQ(boxes[0].request.caption, "Brackenloop");
  EXPECT_EQ(boxes[1].request.icon, BoxIcon::Error);
  EXPECT_EQ(boxes[2].request.icon, BoxIcon::Warning);
  EXPECT_FALSE(editor_testing::enabledAsSet(window->action("Transmit1")));
  // With the store unreadable, the bounds are 480 by 350 at 0,0, unlike the 640 by 480 at 54,104
  // of an empty but readable store.
  EXPECT_EQ(window->size(), QSize(480, 350));
  EXPECT_EQ(window->pos(), QPoint(0, 0));
  EXPECT_TRUE(editor::settings.PromptOnClose);
  // The failed open leaves no current file behind.
  EXPECT_EQ(doc::CurrentFile, "");

  // The close still tries to write the store, fails and says so in exactly one box.
  dialogs().reset();
  dialogs().answer(BoxButton::Ok);
  EXPECT_TRUE(window->close());
  EXPECT_EQ(texts(dialogs().boxes()), std::vector<std::string>{"Registry Update Failed!"});
  EXPECT_TRUE(undoFiles().empty());
}

// A FIFO at HKLM.ini is a store that cannot be read: the start says so at once and runs
// on its defaults, and the close writes nothing into it.
TEST_F(MainFormLife, AFifoInTheStoresPlaceIsAStoreThatCannotBeRead) {
  testing_support::FifoWatchdog fifo(configFolder / "HKLM.ini");
  ASSERT_TRUE(fifo.made());
  dialogs().answer(BoxButton::Ok);
  auto window = startWindow();
  // The check follows the start at once: the start has already answered with its one box.
  EXPECT_FALSE(fifo.fired());
  EXPECT_EQ(texts(dialogs().boxes()),
            std::vector<std::string>{"An error occured when accessing the registry!"});
  EXPECT_FALSE(editor_testing::enabledAsSet(window->action("Transmit1")));
  EXPECT_EQ(window->size(), QSize(480, 350));

  dialogs().reset();
  dialogs().answer(BoxButton::Ok);
  EXPECT_TRUE(window->close());
  EXPECT_EQ(texts(dialogs().boxes()), std::vector<std::string>{"Registry Update Failed!"});
  // The FIFO is still a FIFO, so the close did not replace it with a written file.
  EXPECT_EQ(fs::status(configFolder / "HKLM.ini").type(), fs::file_type::fifo);
}

// Asks the test's script, noting first whether a splash stood on the screen.
class SplashWitness final : public platform::DialogService {
 public:
  // Counts the visible top-level widgets named Form2 at the moment of each question, then hands
  // the request to the scripted dialogs so the answers and records stay in one place.
  platform::BoxButton ask(const platform::BoxRequest& request) override {
    int shown = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
      shown += window->objectName() == "Form2" && window->isVisible();
    splashesShown.push_back(shown);
    return dialogs().ask(request);
  }
  // One count per question asked, in order.
  std::vector<int> splashesShown;
};

// The start-up questions (one while the main window is built, two from its show) each
// come up with the splash out of the way, and the splash is back once they are answered.
TEST_F(MainFormLife, TheSplashStepsAsideForEveryStartUpQuestion) {
  std::ofstream(tempFolder / "plain") << "x";
  setenv("BRACKENLOOP_CONFIG_DIR", (tempFolder / "plain" / "config").c_str(), 1);
  unsetenv("BRACKENLOOP_AUDIO");
  for (int i = 0; i < 3; ++i) dialogs().answer(BoxButton::Ok);
  SplashWitness witness;
  // The witness stands between the window and the scripted dialogs for the whole main block; the
  // scripted service is put back afterwards so no later test reaches the witness once this one has
  // ended.
  platform::installDialogService(&witness);
  std::vector<std::string> trace;
  MainBlockSteps steps;
  steps.makePlayer = testing_support::makePlayerStandIn;
  steps.trace = &trace;
  steps.commandLine = QStringList{"brackenloop", "/tmp/does-not-exist.wav"};
  steps.runLoop = [](TMainForm& window) {
    EXPECT_TRUE(window.close());
    return 0;
  };
  // This fourth answer is queued after the three start answers, so it is the one used at the
  // close.
  dialogs().answer(BoxButton::Ok);  // "Registry Update Failed!" at the close
  runMainBlock(steps);
  platform::installDialogService(&dialogs());

  EXPECT_EQ(texts(dialogs().boxes()),
            (std::vector<std::string>{"An error occured when accessing the registry!",
                                      "Error! - no soundcard found - check system control panel",
                                      "Error opening file - check path!",
                                      "Registry Update Failed!"}));
  // Four zeros: no splash was on the screen for any of the three start questions or for the
  // close's box.
  EXPECT_EQ(witness.splashesShown, (std::vector<int>{0, 0, 0, 0}));
  // Asserted first so that the indexing below cannot read past the end.
  ASSERT_GE(trace.size(), 4u);
  // Even though a question came up while the main window was built, the trace shows the splash
  // visible again for these steps.
  EXPECT_EQ(trace[1], "TMainForm, splash visible");
  EXPECT_EQ(trace[2], "TDataModule1, splash visible");
}

TEST_F(MainFormLife, TheCloseQuestionCancelKeepsEverything) {
  auto window = startEdited();
  // The store's bytes are kept so the check below can show that the refused close wrote nothing.
  const std::string before = storeBytes();
  dialogs().answer(BoxButton::Cancel);
  // close() returning false means the Cancel kept the window open.
  EXPECT_FALSE(window->close());

  ASSERT_EQ(dialogs().boxes().size(), 1u);
  const platform::BoxRequest& asked = dialogs().boxes()[0].request;
  EXPECT_EQ(asked.caption, "Current File Not Saved");
  EXPECT_EQ(asked.text, "Save changes to /tmp/loop.wav?");
  EXPECT_EQ(asked.buttons, (std::vector<BoxButton>{BoxButton::Yes, BoxButton::No, BoxButton::Cancel}));
  EXPECT_EQ(asked.icon, BoxIcon::None);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(editor::settings.WindowWidth, 700);  // the bounds were taken all the same
  EXPECT_EQ(storeBytes(), before);
  // The player is not touched: no volume call was made.
  EXPECT_EQ(count(*log, "SetChannelVolume(4)"), 0);
  EXPECT_EQ(undoFiles().size(), 1u);
}

TEST_F(MainFormLife, TheCloseQuestionNoClosesAndReleasesThePlayerBeforeTheStream) {
  auto window = startEdited();
  dialogs().answer(BoxButton::No);
  // The No answer lets the close finish without saving, and the store receives the bounds.
  EXPECT_TRUE(window->close());
  EXPECT_EQ(storedValue("Width").value_or(""), "700");
  // Destroying the window runs the player's teardown; its calls are read from the shared log
  // afterwards.
  window.reset();
  EXPECT_EQ(*log, (testing_support::PlayerStandIn::Log{"SetChannelVolume(4)", "Stop", "Close",
                                              "Released(4)"}));
  // The sample stream is emptied only after the player's Released call, which is the order the
  // test name describes.
  EXPECT_EQ(doc::SampleStream.size(), 0);
}

TEST_F(MainFormLife, WithoutThePromptSettingNothingIsAsked) {
  // With prompt false the close asks nothing, even though the document is edited.
  storeValue("prompt", "false");
  auto window = startEdited();
  EXPECT_TRUE(window->close());
  EXPECT_TRUE(dialogs().boxes().empty());
}

TEST_F(MainFormLife, YesClosesOnlyWhenTheSaveHasEnded) {
  auto window = startEdited();
  scriptSave(*window, true);
  dialogs().answer(BoxButton::Yes);
  // The first close returns false because the save has only begun; the window closes itself once
  // SaveEnded(true) arrives.
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(doc::Busy);
  // A second close while Busy is refused without a second question, which is why one box is
  // counted after the wait.
  EXPECT_FALSE(window->close());  // refused while the save runs

  // Waits up to ten seconds for the deferred close that the scripted save's timers bring about.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 10000));
  EXPECT_EQ(dialogs().boxes().size(), 1u);
  // A single Close call shows the deferred close ran once, so the settings are written once.
  EXPECT_EQ(count(*log, "Close"), 1);  // one close: the settings are written once
  EXPECT_EQ(storedValue("Width").value_or(""), "700");
  EXPECT_TRUE(undoFiles().empty());
}

TEST_F(MainFormLife, ASaveThatEndsAtOnceStillClosesTheWindow) {
  auto window = startEdited();
  // This save ends inside close(), before the close has returned, and the window must still close.
  window->setSaveCommand([](TMainForm& saving) {
    saving.setWindowTitle("loop.wav - Brackenloop");
    saving.SaveEnded(true);
  });
  dialogs().answer(BoxButton::Yes);
  // The return value is not checked here; only the later hiding of the window counts.
  window->close();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 10000));
  EXPECT_EQ(dialogs().boxes().size(), 1u);
  EXPECT_EQ(count(*log, "Close"), 1);
}

TEST_F(MainFormLife, ASaveThatFailsKeepsTheWindowAndTheEdit) {
  for (const bool scripted : {true, false}) {
    SCOPED_TRACE(scripted ? "a scripted save fails" : "the real save fails, No to another name");
    dialogs().reset();
    log->clear();
    auto window = startEdited();
    if (scripted)
      scriptSave(*window, false);
    else
      doc::CurrentFile = tempFolder.string();  // a folder: the write cannot replace it
    // Kept so the check below can show that a failed save leaves the current file as it was.
    const std::string file = doc::CurrentFile;
    const std::string before = storeBytes();
    dialogs().answer(BoxButton::Yes);
    if (!scripted) dialogs().answer(BoxButton::No);
    EXPECT_FALSE(window->close());
    // The zero waits on either side of the Busy wait let posted events run before and after the
    // save ends.
    QTest::qWait(0);
    EXPECT_TRUE(QTest::qWaitFor([] { return !doc::Busy; }, 10000));
    QTest::qWait(0);
    EXPECT_TRUE(window->isVisible());
    // A scripted failure asks only the close question; the real one adds the question about
    // another name.
    const size_t asked = scripted ? 1u : 2u;
    EXPECT_EQ(dialogs().boxes().size(), asked);
    // A failed save leaves the store's bytes as they were and the undo file in place.
    EXPECT_EQ(storeBytes(), before);
    EXPECT_EQ(undoFiles().size(), 1u);
    EXPECT_EQ(doc::CurrentFile, file);

    // Asked again next time.
    dialogs().answer(BoxButton::Cancel);
    EXPECT_FALSE(window->close());
    EXPECT_EQ(dialogs().boxes().size(), asked + 1);
    doc::FileLoaded = false;
  }
}

TEST_F(MainFormLife, AMissingTemporaryFolderLeavesUndoOffWithoutAFileAnywhere) {
  const fs::path before = fs::current_path();
  // The current folder is moved into the temporary area so that an undo file made there would also
  // be found.
  fs::current_path(tempFolder);
  // TMPDIR points at a folder that does not exist, so no undo file can be made in it.
  setenv("TMPDIR", (tempFolder / "missing").c_str(), 1);
  storeValue("EnableUndo", "true");
  auto window = startWindow();
  // The current folder is put back at once, so nothing after the start depends on it.
  fs::current_path(before);
  EXPECT_TRUE(dialogs().boxes().empty());
  EXPECT_FALSE(doc::UndoEnabled);
  EXPECT_FALSE(window->undoFile().has_value());
  EXPECT_TRUE(undoFiles().empty());  // not in the current folder either
  EXPECT_TRUE(window->close());
  // The stored choice stays true although undo was off for this run.
  EXPECT_EQ(storedValue("EnableUndo").value_or(""), "true");
}

TEST_F(MainFormLife, UndoSwitchedOffStaysOff) {
  storeValue("EnableUndo", "false");
  auto window = startWindow();
  EXPECT_FALSE(doc::UndoEnabled);
  // The undo file is still made while undo stays off.
  EXPECT_EQ(undoFiles().size(), 1u);
  EXPECT_TRUE(window->close());
  EXPECT_EQ(storedValue("EnableUndo").value_or(""), "false");
}

TEST_F(MainFormLife, AMaximisedCloseKeepsTheNormalBounds) {
  for (const auto& [name, text] : std::vector<std::pair<std::string, std::string>>{
           {"Max", "true"}, {"Width", "700"}, {"Height", "500"}, {"Left", "30"}, {"Top", "40"}})
    storeValue(name, text);
  MainBlockSteps steps;
  steps.makePlayer = testing_support::makePlayerStandIn;
  steps.commandLine = QStringList{};
  // The window starts maximised from the stored Max value, with 700 by 500 at 30,40 as its normal
  // bounds.
  steps.runLoop = [](TMainForm& window) {
    EXPECT_TRUE(window.isMaximized());
    EXPECT_TRUE(window.close());
    return 0;
  };
  runMainBlock(steps);
  // MWS 2 goes with Max true, while the stored bounds are the normal ones, not the maximised size.
  for (const auto& [name, text] : std::vector<std::pair<std::string, std::string>>{
           {"Max", "true"}, {"MWS", "2"}, {"Width", "700"}, {"Height", "500"}, {"Left", "30"},
           {"Top", "40"}})
    EXPECT_EQ(storedValue(name).value_or("<absent>"), text) << name;
}

// Resized and moved while normal, then maximised or minimised: the store gets the bounds
// of that normal state, not those read at the start.
TEST_F(MainFormLife, AMaximisedOrMinimisedCloseWritesTheLastNormalBounds) {
  // Each case gives the state to enter and the expected Max and MWS strings, 2 for maximised and 1
  // for minimised.
  const struct {
    const char* name;
    Qt::WindowState state;
    const char* max;
    const char* mws;
  } cases[] = {{"maximised", Qt::WindowMaximized, "true", "2"},
               {"minimised", Qt::WindowMinimized, "false", "1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto window = startWindow();
    // Events are processed so the window is shown before it is moved, and the move and resize have
    // taken effect before they are checked.
    QApplication::processEvents();
    window->resize(700, 500);
    window->move(30, 40);
    QApplication::processEvents();
    // Asserted so that the stored bounds checked later can only have come from this normal state.
    ASSERT_EQ(window->size(), QSize(700, 500));
    ASSERT_EQ(window->pos(), QPoint(30, 40));
    window->setWindowState(c.state);
    QApplication::processEvents();
    ASSERT_EQ(window->windowState(), c.state);
    // A maximised window no longer has the 700 by 500 size, so storing 700 proves the normal
    // bounds were kept.
    if (c.state == Qt::WindowMaximized) {
      EXPECT_NE(window->size(), QSize(700, 500));
    }
    EXPECT_TRUE(window->close());
    for (const auto& [name, text] : std::vector<std::pair<std::string, std::string>>{
             {"Width", "700"}, {"Height", "500"}, {"Left", "30"}, {"Top", "40"}, {"Max", c.max},
             {"MWS", c.mws}})
      EXPECT_EQ(storedValue(name).value_or("<absent>"), text) << name;
  }
}

TEST_F(MainFormLife, BadStoredValuesTakeTheirOwnDefaultsAndAreMendedAtClose) {
  // Each bad value falls back to its own default without touching the good ones: Height "abc"
  // becomes 480 while Width 800 stays.
  for (const auto& [name, text] : std::vector<std::pair<std::string, std::string>>{
           {"Height", "abc"}, {"Width", "800"}, {"BGColour", "$00FFFFFF"}, {"LineColour", "banana"},
           {"Seconds", "x"}})
    storeValue(name, text);
  auto window = startWindow();
  EXPECT_EQ(window->size(), QSize(800, 480));
  EXPECT_EQ(window->pos(), QPoint(54, 104));
  // The hex form "$00FFFFFF" is read as white, and "banana" falls back to black.
  EXPECT_EQ(editor::settings.WaveColours[editor::BackgroundColour], 0xFFFFFFu);
  EXPECT_EQ(editor::settings.WaveColours[editor::ZeroLineColour], 0x000000u);
  EXPECT_TRUE(editor::settings.PromptOnClose);
  EXPECT_EQ(window->player().BufferSeconds, 4);
  // The start leaves the bad value in the store; only the close replaces it.
  EXPECT_EQ(storedValue("Height").value_or(""), "abc");
  EXPECT_TRUE(window->close());
  // The close writes each value in the store's own form, so white comes back as clWhite, and it
  // adds prompt, which was never stored before.
  for (const auto& [name, text] : std::vector<std::pair<std::string, std::string>>{
           {"Height", "480"}, {"Width", "800"}, {"BGColour", "clWhite"}, {"LineColour", "clBlack"},
           {"Seconds", "4"}, {"prompt", "true"}})
    EXPECT_EQ(storedValue(name).value_or("<absent>"), text) << name;
}

// The start writes the settings file twice and the close each store file once, and the
// file holds what writing the values one by one gives: the values the start created in reading order (the two stored before it
// first), the three only written at their end, in the store's line format.
TEST_F(MainFormLife, TheCloseWritesEachStoreFileOnceWithEveryValueInItsPlace) {
  // HOME points at the temporary folder, so every default folder entry equals homeText.
  const testing_support::EnvVar home("HOME", tempFolder.c_str());
  storeValue("CPLoc", "/usr/bin/mixer");
  // The backslash and CR LF must come back escaped under the "txt:" prefix shown in the expected
  // text.
  storeValue("EditLoc", "C:\\Edit\r\n");
  // The store is replaced by a rename onto its name, so counting renames counts whole-file writes.
  testing_support::RenameWatch watch(configFolder);
  ASSERT_TRUE(watch.watching());
  auto window = startWindow();
  // The open that proves the store takes writes, then the defaults of the start.
  EXPECT_EQ(watch.renamesOnto("HKLM.ini"), 2);
  window->resize(700, 500);
  window->move(30, 40);

  EXPECT_TRUE(window->close());
  // The close adds one rename onto HKLM.ini, taking the count from 2 to 3, and makes one onto
  // HKCU.ini.
  EXPECT_EQ(watch.renamesOnto("HKLM.ini"), 3);
  EXPECT_EQ(watch.renamesOnto("HKCU.ini"), 1);

  const std::string homeText = tempFolder.string();
  std::string expected = "[SOFTWARE\\Orrenvale Software\\Brackenloop (Keelson)\\1\\Config]\n"
                         "CPLoc=/usr/bin/mixer\n"
                         "EditLoc=txt:C:\\\\Edit\\r\\n\n";
  // The seven folder entries all hold the home folder.
  for (const char* folder :
       {"OpenDir", "SaveDir", "SaveSFDir", "SaveMidDir", "SaveTrkDir", "OpenPoint", "SavePoint"})
    expected += std::string(folder) + "=" + homeText + "\n";
  // The remaining values follow in the order the start read them, with the bounds given above as
  // Height 500, Width 700, Left 30, Top 40.
  expected +=
      "BGColour=$00804000\nLineColour=clBlack\nWaveColour=$000080FF\nDivColour=clRed\n"
      "DisabledColour=clGray\nBarColour=$00804000\nSegColour=$00C08000\n"
      "RegBarColour=$00A04000\nRegSegColour=$000080FF\n"
      "File1=\nFile2=\nFile3=\nFile4=\nSDSOff=0\nHeight=500\nWidth=700\nLeft=30\nTop=40\n"
      "MWS=0\nMidiChannel=1\nHaid=0\nDid=0\nTHold=20\nGapp=10000\nPNo=0\nWaveID=-1\n"
      "Seconds=4\nBuffers=6\nMax=false\nShowIcon=true\nShowLock=true\nShowSegmentBar=true\n"
      "ShowRegionBar=true\nShowEnable=true\nShowTips=true\nFilterEnable=false\n"
      "ShowButtonText=true\nSetOneBar=false\nprompt=true\nshowopendialog=true\nOldRMB=false\n"
      "EnableUndo=true\nPanelAtTop=false\nMinID=0\nMoutID=0\nAutoPlay=true\n";
  EXPECT_EQ(fileBytes(configFolder / "HKLM.ini"), expected);
  EXPECT_TRUE(dialogs().boxes().empty());
}

// A store that takes no more bytes: one "Registry Update Failed!" and the file as the
// start left it, with no temporary file beside it.
TEST_F(MainFormLife, ACloseThatCannotWriteTheStoreSaysSoOnceAndKeepsTheFile) {
  auto window = startWindow();
  window->resize(700, 500);
  window->move(30, 40);
  const fs::path store = configFolder / "HKLM.ini";
  const std::string before = fileBytes(store);
  // Asserted so that the size limit below is not zero.
  ASSERT_FALSE(before.empty());

  dialogs().answer(BoxButton::Ok);
  {
    // The limit lasts only for the close, capped at the size the start left, and is lifted when
    // the block ends.
    const testing_support::FileSizeLimit limit(before.size());
    EXPECT_TRUE(window->close());
  }
  EXPECT_EQ(texts(dialogs().boxes()), std::vector<std::string>{"Registry Update Failed!"});
  EXPECT_EQ(fileBytes(store), before);
  // Only the two stores and lock files remain in the folder, so the failed write left no temporary
  // file behind.
  for (const fs::directory_entry& entry : fs::directory_iterator(configFolder)) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "HKLM.ini" || name == "HKCU.ini" || name.ends_with(".lock")) << name;
  }
}

TEST_F(MainFormLife, StoredNumbersSurviveAStartAndClose) {
  // Negative and non-zero numbers are kept as written through a start and a close; WaveID also
  // sets the player's DeviceID.
  const std::vector<std::pair<std::string, std::string>> kept = {
      {"THold", "-5"}, {"Gapp", "-1"}, {"PNo", "3"}, {"WaveID", "2"}};
  for (const auto& [name, text] : kept) storeValue(name, text);
  auto window = startWindow();
  EXPECT_EQ(window->player().DeviceID, 2);
  EXPECT_TRUE(window->close());
  for (const auto& [name, text] : kept) EXPECT_EQ(storedValue(name).value_or(""), text) << name;
}

TEST_F(MainFormLife, ThePlayerGetsItsValuesClamped) {
  const struct {
    const char* buffers;
    const char* seconds;
    int count;
    int length;
  } cases[] = {{"20", "0", 8, 1}, {"-3", "99", 1, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.buffers);
    storeValue("Buffers", c.buffers);
    storeValue("Seconds", c.seconds);
    auto window = startWindow();
    EXPECT_EQ(window->player().BufferCount, c.count);
    EXPECT_EQ(window->player().BufferSeconds, c.length);
    EXPECT_TRUE(window->close());
    // The clamped values, not the stored ones, are what the close writes back.
    EXPECT_EQ(storedValue("Buffers").value_or(""), std::to_string(c.count));
    EXPECT_EQ(storedValue("Seconds").value_or(""), std::to_string(c.length));
  }
}

TEST_F(MainFormLife, SettingsAndTheReopenListPersistIntoTheNextWindow) {
  const fs::path loop = tempFolder / "Rock & Roll.wav";
  // The file is made on disk so that it has a real path to add to the reopen list.
  std::ofstream(loop) << "x";
  {
    auto window = startWindow();
    window->resize(700, 500);
    window->move(30, 40);
    // Triggering the item turns the region bar off, which the second window shows as unchecked.
    window->action("Regionbar1")->trigger();
    window->AddRecentFile(loop.string());
    window->player().DeviceID = 2;
    EXPECT_TRUE(window->close());
  }
  // The first reopen entry holds the path as given, ampersand included.
  EXPECT_EQ(storedValue("File1").value_or(""), loop.string());
  auto window = startWindow();
  EXPECT_EQ(window->size(), QSize(700, 500));
  EXPECT_EQ(window->pos(), QPoint(30, 40));
  EXPECT_FALSE(window->action("Regionbar1")->isChecked());
  EXPECT_TRUE(window->action("SelectionBar1")->isChecked());
  EXPECT_EQ(window->player().DeviceID, 2);
  QAction* reopen = window->action("SubOpenItem1");
  EXPECT_TRUE(reopen->isVisible());
  EXPECT_EQ(reopen->data().toString().toStdString(), loop.string());
  // The menu text doubles the ampersand so it shows as a literal character rather than a shortcut
  // mark, while data() keeps the plain path.
  EXPECT_EQ(reopen->text().toStdString(), (tempFolder / "Rock && Roll.wav").string());
}

TEST_F(MainFormLife, TheToolbarLayoutComesBackAtTheNextStart) {
  {
    auto window = startWindow();
    window->toolbar("Panel2")->hide();
    window->addToolBar(Qt::LeftToolBarArea, window->toolbar("Panel4"));
    EXPECT_TRUE(window->close());
  }
  // Opened without write access after the first window has gone, to show that the close stored a
  // Layout value.
  const std::optional<platform::RegistryKey> user = platform::Registry().open(
      platform::RegistryRoot::CurrentUser, editor::kConfigKeyPath, false);
  ASSERT_TRUE(user);
  EXPECT_TRUE(user->readBinary("Layout").has_value());

  auto window = startWindow();
  // The hidden toolbar and the moved one come back as they were left, with the view items' checks
  // following.
  EXPECT_FALSE(window->toolbar("Panel2")->isVisible());
  EXPECT_EQ(window->toolBarArea(window->toolbar("Panel4")), Qt::LeftToolBarArea);
  EXPECT_FALSE(window->action("ViewETItem")->isChecked());
  EXPECT_FALSE(window->action("EditPop")->isChecked());
  EXPECT_TRUE(window->action("ViewFTItem")->isChecked());
}

TEST_F(MainFormLife, AnUnreadableLayoutLeavesTheDesignedOne) {
  {
    const std::optional<platform::RegistryKey> user = platform::Registry().open(
        platform::RegistryRoot::CurrentUser, editor::kConfigKeyPath, true);
    // Five bytes that cannot be read back as a layout.
    ASSERT_TRUE(user && user->writeBinary("Layout", {1, 2, 3, 4, 5}));
  }
  auto window = startWindow();
  EXPECT_TRUE(window->toolbar("Panel2")->isVisible());
  // The designed layout keeps Panel4 at the bottom and Panel2 visible.
  EXPECT_EQ(window->toolBarArea(window->toolbar("Panel4")), Qt::BottomToolBarArea);
  EXPECT_TRUE(window->action("ViewETItem")->isChecked());
}

TEST_F(MainFormLife, TheOldRightButtonOpensTheWaveformMenuInPlaceOfFourTools) {
  for (const bool old : {false, true}) {
    SCOPED_TRACE(old);
    // With OldRMB on, the four tools are hidden and the right button opens the waveform menu
    // instead.
    storeValue("OldRMB", old ? "true" : "false");
    auto window = startWindow();
    for (const char* tool : {"breverse", "bcopy", "bsseg", "bzoom"})
      EXPECT_EQ(window->action(tool)->isVisible(), !old) << tool;
    EXPECT_TRUE(window->action("SpeedButton1")->isVisible());
    QWidget* box = window->findChild<QWidget*>("Paintbox1");
    EXPECT_EQ(box->contextMenuPolicy(), old ? Qt::CustomContextMenu : Qt::PreventContextMenu);
    // The menu opens on the release, not on the press as X11 asks for it.
    QMenu* popup = window->menu("PopupMenu1");
    // The pointer is moved onto the box before the press, a pixel away from where the press lands.
    QTest::mouseMove(box, QPoint(41, 30));
    QTest::mousePress(box, Qt::RightButton, {}, QPoint(40, 30));
    // Nothing opens on the press; the release decides.
    EXPECT_FALSE(popup->isVisible());
    QTest::mouseRelease(box, Qt::RightButton, {}, QPoint(40, 30));
    EXPECT_EQ(popup->isVisible(), old);
    // The menu is hidden so it does not stay open into the close or the next iteration.
    popup->hide();
    EXPECT_TRUE(window->close());
  }
}

TEST(Splash, AClickAnywhereOnItHidesIt) {
  TForm2 splash;
  EXPECT_EQ(splash.windowTitle(), "About Brackenloop");
  EXPECT_EQ(splash.size(), QSize(248, 268));
  EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(splash.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(splash.palette().color(QPalette::Window), QColor(0x18, 0x2E, 0x6E));
  splash.show();
  QApplication::processEvents();
  // Centred on the screen: as much room left as right, above as below.
  const QRect screen = splash.screen()->availableGeometry();
  const QRect shown = splash.frameGeometry();
  EXPECT_EQ(shown.left() - screen.left(), (screen.width() - 246) / 2);
  EXPECT_EQ(shown.top() - screen.top(), (screen.height() - 267) / 2);
  // A click on a child label, not on the splash itself, is enough to hide it.
  QTest::mouseClick(splash.findChild<QWidget*>("Label3"), Qt::LeftButton);
  EXPECT_FALSE(splash.isVisible());
}

}  // namespace
