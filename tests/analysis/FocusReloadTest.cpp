// The open file watched while the program is in the background.

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "LoadFixture.h"
#include "analysis/DocumentResets.h"
#include "analysis/FocusReload.h"
#include "analysis/LoadCommands.h"
#include "analysis/LoadFileDate.h"
#include "analysis/LoadQuestions.h"
#include "platform/MainLoop.h"
#include "support/Tools.h"

namespace {

using platform::BoxButton;
using platform::BoxIcon;
using testing_support::dialogs;

constexpr char kChanged[] = "File has changed! Reload?";

// touch -d '+1 min': the file's date moves, its bytes stay.
void later(const std::string& path) {
  const auto touch = testing_support::findTool("touch");
  // ASSERT_TRUE inside a void helper only returns from the helper, so a missing tool or failed run
  // ends this call and the calling test goes on with the file date unchanged.
  ASSERT_TRUE(touch);
  const auto run = testing_support::runTool(*touch, {"-d", "+1 min", path});
  ASSERT_TRUE(run.started && run.exitCode == 0) << run.err;
}

// Each test starts with a freshly loaded WAV document and keeps its path, because doc::CurrentFile
// can change once the document is closed, replaced or pasted.
class FocusReload : public testing_support::LoadTest {
 protected:
  void SetUp() override {
    LoadTest::SetUp();
    loadDocument(wav("loop.wav", 2, 1000));
    path = doc::CurrentFile;
  }

  void touchLater() const { later(path); }

  std::string path;
};

// Touching before deactivation means the date taken at deactivation is already the new one, so a
// later activation would see no change; the host calls must come in exactly this order, and
// DeviceWasOpen records that the player is to be reopened.
TEST_F(FocusReload, DeactivationTakesTheDateAndReleasesTheDevice) {
  touchLater();
  analysis::AppDeActivate();
  EXPECT_EQ(doc::FileDate, analysis::fileStamp(path));
  EXPECT_TRUE(analysis::DeviceWasOpen);
  EXPECT_FALSE(host.playerOpen());
  EXPECT_EQ(host.calls(),
            (std::vector<std::string>{"stopPlayback()", "closePlayer()", "stopCursorTimer()",
                                      "setCursorTimerInterval(5)"}));
}

// The date moves only after deactivation, so activation asks. The load itself runs in settle(),
// after the box. The final AppActivate finds nothing new, which shows that the reload took the
// file's current date as its baseline.
TEST_F(FocusReload, AChangedFileIsOfferedAndYesLoadsItOnce) {
  analysis::AppDeActivate();
  touchLater();
  dialogs().answer(BoxButton::Yes);
  analysis::AppActivate();
  ASSERT_EQ(dialogs().boxes().size(), 1u);
  const auto& box = dialogs().boxes()[0].request;
  EXPECT_EQ(box.text, kChanged);
  EXPECT_EQ(box.icon, BoxIcon::Warning);
  EXPECT_EQ(box.buttons, (std::vector<BoxButton>{BoxButton::Yes, BoxButton::No}));
  settle();
  EXPECT_EQ(loadsStarted(), 1);
  EXPECT_EQ(doc::CurrentFile, path);
  EXPECT_TRUE(doc::FileLoaded);
  EXPECT_TRUE(host.playerOpen()) << "the load opens it";
  analysis::AppActivate();
  EXPECT_EQ(dialogs().boxes().size(), 1u) << "asked once";
}

// Answering No loads nothing, yet the player that was open at deactivation is opened again.
TEST_F(FocusReload, NoKeepsTheDocumentAndReopensTheDevice) {
  analysis::AppDeActivate();
  touchLater();
  dialogs().answer(BoxButton::No);
  analysis::AppActivate();
  EXPECT_EQ(loadsStarted(), 0);
  EXPECT_TRUE(host.playerOpen());
}

// Cases in which nothing is asked.
struct QuietCase {
  std::string name;
  bool deviceOpen;  // at deactivation
  // Applied to the file between deactivation and activation.
  std::function<void(const std::string& path)> change;
  // Whether activation must call openPlayer() exactly once.
  bool reopens;
};

class FocusReloadQuietly : public FocusReload, public testing::WithParamInterface<QuietCase> {};

TEST_P(FocusReloadQuietly, AsksNothingAndKeepsTheDocument) {
  host.playerOpen_ = GetParam().deviceOpen;
  analysis::AppDeActivate();
  GetParam().change(path);
  // Clearing the calls here makes count("openPlayer()") count only what activation did.
  host.calls().clear();
  analysis::AppActivate();
  EXPECT_TRUE(dialogs().boxes().empty());
  EXPECT_EQ(loadsStarted(), 0);
  EXPECT_EQ(doc::CurrentFile, path);
  EXPECT_TRUE(doc::FileLoaded);
  EXPECT_EQ(count("openPlayer()"), GetParam().reopens ? 1 : 0);
}

// Unchanged leaves the date alone; a device closed at deactivation means no question even though
// the date moved, and no reopen; a removed file, a file rewritten as text with a newer date, and a
// FIFO at the path all give no question. Opening a FIFO for reading waits for a writer, so this
// case would hang if the check read the file.
INSTANTIATE_TEST_SUITE_P(
    Cases, FocusReloadQuietly,
    testing::Values(QuietCase{"Unchanged", true, [](const std::string&) {}, true},
                    QuietCase{"DeviceClosedAtDeactivation", false, later, false},
                    QuietCase{"FileGone", true,
                              [](const std::string& p) { std::filesystem::remove(p); }, true},
                    QuietCase{"NoLongerReadable", true,
                              [](const std::string& p) {
                                const std::string text = "words, no sound";
                                fixtures::writeFile(p, fixtures::Bytes(text.begin(), text.end()));
                                later(p);
                              },
                              true},
                    QuietCase{"ReplacedByAFifo", true,
                              [](const std::string& p) {
                                std::filesystem::remove(p);
                                ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0);
                              },
                              true}),
    [](const auto& info) { return info.param.name; });

// After the 8-bit file is written, Yes leads to the unrecognised-type box, which is answered Ok;
// no load counts as started, the old document keeps its sample size of 4000 and the player is
// reopened.
TEST_F(FocusReload, AFileNowEightBitIsAskedAboutAndYesGetsTheFormatWarning) {
  analysis::AppDeActivate();
  fixtures::writeFile(path, fixtures::readWholeFile(wav("eight.wav", 2, 1000, 8)));
  touchLater();
  dialogs().answer(BoxButton::Yes);
  dialogs().answer(BoxButton::Ok);
  analysis::AppActivate();
  EXPECT_EQ(boxTexts(), (std::vector<std::string>{kChanged, analysis::kUnrecognisedType}));
  EXPECT_EQ(loadsStarted(), 0);
  EXPECT_EQ(doc::SampleSize, 4000);
  EXPECT_TRUE(host.playerOpen());
}

// The question waits while a save or processing thread owns the document.
TEST_F(FocusReload, WhileBusyNothingIsAskedUntilClearBusy) {
  analysis::AppDeActivate();
  touchLater();
  doc::Busy = true;
  // Two activations while busy, and pending main-loop work run, still bring no box and no reopen.
  analysis::AppActivate();
  analysis::AppActivate();
  platform::mainloop::runPending();
  EXPECT_TRUE(dialogs().boxes().empty());
  EXPECT_FALSE(host.recorded("openPlayer()"));

  dialogs().answer(BoxButton::No);
  host.ClearBusy();  // the window's, before Busy goes to 0
  doc::Busy = false;
  settle();
  // Only one question is shown even though two activations waited.
  EXPECT_EQ(boxTexts(), std::vector<std::string>{kChanged});
  EXPECT_TRUE(host.playerOpen());
}

// A deactivation while the check waits does not swallow the change.
TEST_F(FocusReload, ADeactivationWhileTheCheckWaitsKeepsTheOldDate) {
  analysis::AppDeActivate();
  touchLater();
  doc::Busy = true;
  analysis::AppActivate();
  // This second deactivation must not take the touched date as the new baseline, otherwise the
  // last activation would find nothing to ask about.
  analysis::AppDeActivate();
  analysis::AppActivate();
  dialogs().answer(BoxButton::No);
  host.ClearBusy();
  doc::Busy = false;
  settle();
  EXPECT_EQ(boxTexts(), std::vector<std::string>{kChanged});
}

struct ModifiedCase {
  std::string name;
  // The answer given to the save question.
  BoxButton saveAnswer;
  // Empty when no save runs; otherwise the result passed to finishSave.
  std::optional<bool> saved;
  bool reloads;
};

class FocusReloadModified : public FocusReload, public testing::WithParamInterface<ModifiedCase> {};

// Yes to the reload brings the save question for the modified document. If a save runs, the load
// and any further question wait until finishSave. A failed save or Cancel gives no reload, while
// No reloads without saving.
TEST_P(FocusReloadModified, AsksTheSaveQuestionBeforeTheReload) {
  markModified();
  analysis::AppDeActivate();
  touchLater();
  dialogs().answer(BoxButton::Yes);
  dialogs().answer(GetParam().saveAnswer);
  analysis::AppActivate();
  EXPECT_EQ(boxTexts(), (std::vector<std::string>{kChanged, "Save changes to " + path + "?"}));
  if (GetParam().saved) {
    EXPECT_EQ(loadsStarted(), 0) << "the load waits for the save";
    analysis::AppActivate();
    EXPECT_EQ(dialogs().boxes().size(), 2u) << "no second question while the save runs";
    host.finishSave(*GetParam().saved);
  }
  settle();
  EXPECT_EQ(loadsStarted(), GetParam().reloads ? 1 : 0);
  EXPECT_TRUE(host.playerOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, FocusReloadModified,
    testing::Values(ModifiedCase{"Saved", BoxButton::Yes, true, true},
                    ModifiedCase{"SaveFailed", BoxButton::Yes, false, false},
                    ModifiedCase{"NotSaved", BoxButton::No, std::nullopt, true},
                    ModifiedCase{"Cancel", BoxButton::Cancel, std::nullopt, false}),
    [](const auto& info) { return info.param.name; });

// The user leaves while a box of the open command is up, the file changes, the user comes
// back: the reload question waits until that box is closed.
class AwayDuringABox final : public platform::DialogService {
 public:
  explicit AwayDuringABox(std::string path) : path_(std::move(path)) {}
  BoxButton ask(const platform::BoxRequest& request) override {
    ++depth_;
    deepest = std::max(deepest, depth_);
    // Only the first box does this, so the inner AppActivate cannot set off the same sequence
    // again.
    if (!away_) {
      away_ = true;
      analysis::AppDeActivate();
      later(path_);
      analysis::AppActivate();
    }
    const BoxButton answer = dialogs().ask(request);
    --depth_;
    return answer;
  }
  int deepest = 0;

 private:
  std::string path_;
  int depth_ = 0;
  bool away_ = false;
};

// OpenFile on a modified document first asks to save (answered Cancel), and the file changes while
// that box is up. The reload question (answered No) comes only after it closes, and deepest of 1
// shows that no two boxes were open at once.
TEST_F(FocusReload, NeverTwoQuestionsAtOnce) {
  markModified();
  AwayDuringABox service(path);
  platform::installDialogService(&service);
  dialogs().answer(BoxButton::Cancel);
  dialogs().answer(BoxButton::No);
  analysis::OpenFile();
  settle();
  // The service is a local, so the scripted dialogs are installed again before it goes out of
  // scope.
  platform::installDialogService(&dialogs());
  EXPECT_EQ(service.deepest, 1);
  EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Save changes to " + path + "?", kChanged}));
  EXPECT_TRUE(host.playerOpen());
}

// Our own save of the open file is no change made elsewhere.
TEST_F(FocusReload, RefreshFileDateAbsorbsOurOwnWrite) {
  analysis::AppDeActivate();
  touchLater();
  // This takes the touched date as the document's own, so activation finds no outside change.
  analysis::RefreshFileDate();
  analysis::AppActivate();
  EXPECT_TRUE(dialogs().boxes().empty());
  EXPECT_TRUE(host.playerOpen());
}

// A pasted document is called "Untitled"; a file of that name in the working folder is
// not its file.
TEST_F(FocusReload, APastedDocumentIsNeverReloaded) {
  // The guard switches to the document's folder and switches back in its destructor, even when an
  // assertion leaves the test early; kept is initialised before the constructor body runs, so it
  // holds the previous folder.
  struct WorkingFolder {
    explicit WorkingFolder(const std::filesystem::path& folder) {
      std::filesystem::current_path(folder);
    }
    ~WorkingFolder() { std::filesystem::current_path(kept); }
    const std::filesystem::path kept = std::filesystem::current_path();
  } folder(std::filesystem::path(path).parent_path());
  // A name without ".wav" is read as AIFF.
  fixtures::writeFile(
      "Untitled",
      fixtures::aiffFile(1, 16, 44100, fixtures::pattern(100, 1, 16, fixtures::Order::Big)));
  // The new empty document is called "Untitled", the same name as the relative file just written,
  // and that file is then touched.
  analysis::NewEmptyDocument();
  analysis::AppDeActivate();
  later("Untitled");
  analysis::AppActivate();
  EXPECT_TRUE(dialogs().boxes().empty());
  EXPECT_EQ(doc::CurrentFile, "Untitled");
  EXPECT_TRUE(host.playerOpen());
}

// With no document open, neither deactivation nor activation makes any host call or shows any box.
TEST_F(FocusReload, NothingWithoutADocument) {
  analysis::CloseFile();
  host.calls().clear();
  analysis::AppDeActivate();
  analysis::AppActivate();
  EXPECT_TRUE(host.calls().empty());
  EXPECT_TRUE(dialogs().boxes().empty());
}

}  // namespace
