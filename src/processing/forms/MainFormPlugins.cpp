// The Plug-ins menus of the main window and a plug-in's run: the click (set-up, the
// plug-in window or the question), the processing thread's start, and its completion,
// which adopts the output or puts the sample back as it was.

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "analysis/Analysis.h"
#include "analysis/Document.h"
#include "editor/UndoModel.h"
#include "editor/forms/FormView.h"
#include "editor/forms/MainForm.h"
#include "platform/Dialogs.h"
#include "platform/FileStream.h"
#include "platform/ModalDialogs.h"
#include "platform/TempFiles.h"
#include "platform/forms/QtModalDialogs.h"
#include "processing/DXBridgeCallback.h"
#include "processing/DXProcThread.h"
#include "processing/DXState.h"
#include "processing/PluginMenuCaption.h"
#include "processing/PluginRunResult.h"
#include "processing/PresetFiles.h"
#include "processing/forms/PlugInForm.h"
#include "processing/forms/ProcessForm.h"

namespace {

constexpr char kPluginErrorText[] = "A plugin error occurred!";
constexpr char kDirectShowText[] =
    "Error initialising DirectShow - \r\n\r\nPlease check DirectMedia is installed before "
    "continuing!";
constexpr char kSetupFailedText[] =
    "An error occurred when initialising the plugin -\r\n\r\nA possible cause is that it "
    "cannot accept mono data.";

// A null name from the library becomes an empty menu caption.
QString qt(const char16_t* text) { return text ? QString::fromUtf16(text) : QString(); }

// Errors land in error_code, so this never throws; the result is whether the folder exists
// afterwards, which is passed to the plug-in window.
bool makePresetsFolder() {
  std::error_code error;
  std::filesystem::create_directories(processing::presetsFolder(), error);
  return std::filesystem::is_directory(processing::presetsFolder(), error);
}

// What every end of the click that starts no processing puts back, on every path: Busy
// cleared, the window freed, the plug-in released once set up, the device reopened, and
// the box when something threw.
class PluginClickCleanup {
 public:
  explicit PluginClickCleanup(TMainForm& form) : form_(form) {}
  PluginClickCleanup(const PluginClickCleanup&) = delete;
  PluginClickCleanup& operator=(const PluginClickCleanup&) = delete;
  // Runs on every return or throw out of HandlePlugInClick unless release was called, so each
  // early exit leaves the window idle with the player reopened.
  ~PluginClickCleanup() {
    if (released_) return;
    processing::setCallbackTargets({});
    form_.ClearBusy();
    form_.PlugInForm.reset();
    // KillFilter is called only once SetupFilter returned 0, so a set-up that failed is never
    // released.
    if (filterSetUp) form_.dllLib().KillFilter(0);
    form_.ProcessForm.reset();
    form_.openPlayer();
    if (failed) platform::messageBox(platform::BoxIcon::Error, kPluginErrorText);
  }
  // Called once the processing thread has started; PlugInProcessDone then does this cleanup
  // instead.
  void release() { released_ = true; }

  bool filterSetUp = false;
  bool failed = false;

 private:
  TMainForm& form_;
  bool released_ = false;
};

}  // namespace

// Shared between startPluginProcessing, the thread's OnTerminate and PlugInProcessDone; it holds
// what the completion handler needs to adopt the output or put the old sample back.
struct TMainForm::PluginRun {
  bool undoCopy = false;  // the undo file holds the copy; else workFile
  bool loop = false;
  int64_t firstByte = 0;
  int64_t oldSize = 0;
  std::optional<platform::TempFile> workFile;  // "BLDX", undo off
  std::unique_ptr<platform::FileStream> workStream;
  std::unique_ptr<processing::FileWorkStore> store;
  platform::ThreadRef thread;
  // Stays Failed unless OnTerminate copies the thread's outcome in.
  processing::DXOutcome outcome = processing::DXOutcome::Failed;
  // Whether the thread took the copy that restoreBeforePluginRun reads back; without it nothing is
  // restored.
  bool copyTaken = false;
};

void TMainForm::BuildPlugInMenu() {
  TDLib& bridge = *DllLib;
  if (bridge.Unavailable) return;
  // A nonzero return disables the host: this method and SetPluginVisible return early from then
  // on.
  if (bridge.InitPlugins(0) != 0) {
    bridge.Unavailable = 1;
    platform::messageBox(platform::BoxIcon::Error, "Error initialising plug-ins!");
    return;
  }
  PluginMenus.assign(1, menu("Plugins1"));
  PluginMenuCount = 0;
  // The menu-bar position where the first added plug-in menu goes; AddPlugInMenu moves it on by
  // one each time.
  pluginMenuInsertAt_ = 5;
  const int count = bridge.GetNumPlugs();
  for (int i = 1; i <= count; ++i) {
    const QString name = qt(bridge.GetNextPlugInName(int16_t(i - 1)));
    QAction* item = PluginMenus.back()->addAction(name);
    item->setStatusTip("Show " + name);
    item->setToolTip("Show " + name);
    // The zero-based plug-in index, passed back to SetupFilter on the click.
    item->setData(i - 1);
    connect(item, &QAction::triggered, this, [this, item] { HandlePlugInClick(item); });
    // After every kPluginsPerMenu items a new menu is added and becomes PluginMenus.back(), so the
    // next item lands in it.
    if (i % processing::kPluginsPerMenu == 0) AddPlugInMenu();
  }
  if (count > 0) action("NoPlugins1")->setVisible(false);
  const std::string folder = processing::presetsFolder().string();
  bridge.SetPath(folder.c_str());
  makePresetsFolder();
}

void TMainForm::AddPlugInMenu() {
  auto* added = new QMenu(QString::fromStdString(processing::addedPluginMenuCaption(PluginMenuCount)),
                          this);
  added->setObjectName(QString("PluginMenu%1").arg(PluginMenuCount + 1));
  const QList<QAction*> top = menuBar()->actions();
  // Past the end of the bar, a null before makes insertMenu append.
  QAction* before = pluginMenuInsertAt_ < top.size() ? top[pluginMenuInsertAt_] : nullptr;
  menuBar()->insertMenu(before, added);
  // Added hidden; SetPluginVisible shows all the plug-in menus together.
  added->menuAction()->setVisible(false);
  ++pluginMenuInsertAt_;
  PluginMenus.push_back(added);
  ++PluginMenuCount;
}

void TMainForm::SetPluginVisible(bool visible) {
  if (DllLib->Unavailable) return;
  for (QMenu* shown : PluginMenus) shown->menuAction()->setVisible(visible);
  if (PluginMenus.empty()) action("Plugins1")->setVisible(visible);
}

void TMainForm::HandlePlugInClick(QAction* Sender) {
  // Ignored while another command holds the document busy.
  if (!Sender || doc::Busy) return;
  // Built before the try so that its destructor also runs after the catch.
  PluginClickCleanup cleanup(*this);
  try {
    processing::DXChannels = uint8_t(doc::SampleChannels);
    Button24Click();
    closePlayer();
    TDLib& bridge = *DllLib;
    bridge.SetCallback(&processing::DXBridgeCallback);
    PlugInForm = std::make_unique<TPlugInForm>(bridge, processing::presetsFolder(),
                                               makePresetsFolder(), cpuProbeLibrary_);
    PlugInForm->setWindowTitle("Plugin: " + Sender->text());
    SetBusy();
    bridge.SetSampleParams(16, int32_t(doc::SampleRate), doc::SampleChannels);
    const int16_t r = bridge.SetupFilter(int16_t(Sender->data().toInt()), PlugInForm->pageHost());
    // -808 gets the DirectShow box and any other nonzero code gets the set-up box; both return
    // through the cleanup with no plug-in to release.
    if (r == -808) {
      platform::messageBox(platform::BoxIcon::Error, kDirectShowText);
      return;
    }
    if (r != 0) {
      platform::messageBox(platform::BoxIcon::Error, kSetupFailedText);
      return;
    }
    cleanup.filterSetUp = true;
    bool process = false;
    if (bridge.GetNumPages() == 0) {
      process = platform::messageBox(platform::BoxIcon::Warning,
                                     "Plugin has no property pages - process?",
                                     {platform::BoxButton::Yes, platform::BoxButton::No}) ==
                platform::BoxButton::Yes;
      // With no pages the run covers the whole sample.
      if (process) DXRangeMode = 0;
    } else {
      PlugInForm->FormShow(DXRangeMode, player_->DeviceID);
      platform::QtDialogControls controls(*PlugInForm, "PlugInForm", PlugInForm->ProcessButton);
      process = platform::showModalDialog(controls) == platform::DialogResult::Ok;
      // The range choice made in the window is kept for the next click.
      DXRangeMode = PlugInForm->FormClose();
    }
    // Only a started thread takes over the cleanup; a refusal, an empty range or a throw leaves it
    // to the destructor.
    if (process && startPluginProcessing()) cleanup.release();
  } catch (...) {
    cleanup.failed = true;
  }
}

bool TMainForm::startPluginProcessing() {
  auto run = std::make_shared<PluginRun>();
  // Clamped to the stream, so a size larger than the bytes held cannot be read past.
  const int64_t size = std::clamp<int64_t>(doc::SampleSize, 0, doc::SampleStream.size());
  int64_t first = 0;
  int64_t bytes = size;
  run->loop = DXRangeMode == 1;
  if (run->loop) {
    // The locators are rounded down to 4-byte frames: Left 1003 and Right 5010 give first 1000 and
    // bytes 4007 & ~3 = 4004, clamped to what remains after first.
    first = std::clamp<int64_t>(doc::LeftLocator & ~int64_t(3), 0, size);
    bytes = std::clamp<int64_t>((doc::RightLocator - doc::LeftLocator) & ~int64_t(3), 0,
                                size - first);
  }
  // An empty range would divide the gauge by zero and leave an empty sample.
  if (bytes < 4) return false;
  run->firstByte = first;
  run->oldSize = size;
  // With undo on, the undo file receives the copy and also serves as the restore source; otherwise
  // a temporary file is made.
  run->undoCopy = doc::UndoEnabled && doc::UndoStream;
  if (run->undoCopy) {
    run->workStream = std::make_unique<platform::FileStream>(*doc::UndoStream);
  } else {
    run->workFile = platform::createTempFile("BLDX");
    // The throw reaches the catch in HandlePlugInClick, which shows the plugin error box through
    // the cleanup.
    if (!run->workFile) throw std::runtime_error("no work file");
    run->workStream = std::make_unique<platform::FileStream>(*run->workFile);
  }
  run->store = std::make_unique<processing::FileWorkStore>(*run->workStream);

  // Progress, cancel and write state left from any earlier run is cleared before this one starts.
  processing::DXCancelled = 0;
  processing::DXWriteFailed = 0;
  processing::DXPreviewMode = 0;
  processing::DXReadPos = first;
  processing::DXBytesLeft = bytes;
  processing::DXRangeTotal = bytes;
  processing::DXWritePos = 0;
  // Cancel sets the flag and also terminates the thread if one is running.
  ProcessForm = std::make_unique<TProcessForm>([this] {
    processing::DXCancelled = 1;
    if (pluginRun_)
      if (platform::Thread* thread = pluginRun_->thread.get()) thread->terminate();
  });
  ProcessForm->show();
  // The plug-in window closes here, and the progress window takes its place.
  PlugInForm.reset();

  processing::CallbackTargets targets;
  targets.bridge = DllLib.get();
  targets.sample = &doc::SampleStream;
  targets.showProgress = [this](int percent) {
    if (ProcessForm) ProcessForm->setProgress(percent);
  };
  processing::setCallbackTargets(std::move(targets));
  // Room for all of the output before the first block, so that no block moves the sample
  // while the window paints it (where the room is not there, the blocks make it).
  doc::SampleStream.reserve(processing::pluginOutputBytes(
      bytes, doc::SampleChannels, doc::SampleRate, DllLib->GetNumOutChans(), DllLib->GetOutRate()));

  processing::DXProcJob job;
  job.readPos = first;
  job.bytes = bytes;
  job.sampleSize = size;
  // DoUndo's snapshot, its bytes copied by the thread.
  processing::DXSnapshot snapshot;
  if (run->undoCopy) {
    // Only with an undo copy does the thread get these hooks, which record the whole sample for
    // undo under kUndoProcessed.
    snapshot.prepare = [this] {
      FormView view(*this);
      editor::UndoModel undo = view.undo();
      undo.ResetUndoCaption();
      undo.prepareWholeSample();
    };
    snapshot.commit = [this](int64_t bytes) {
      editor::UndoModel::commitWholeSample(*this, bytes, editor::kUndoProcessed);
    };
  }
  auto* thread = new processing::TDXProcThread(*DllLib, job, doc::SampleStream, *run->store,
                                               snapshot);
  thread->setPriority(0);
  // Copies the outcome and copy flag into the run, where PlugInProcessDone reads them, then calls
  // it.
  thread->OnTerminate = [this, thread] {
    if (pluginRun_) {
      pluginRun_->outcome = thread->outcome();
      pluginRun_->copyTaken = thread->copyTaken();
    }
    PlugInProcessDone();
  };
  thread->FreeOnTerminate = true;
  run->thread = thread;
  // Stored before start so that OnTerminate and the cancel button find the run.
  pluginRun_ = run;
  thread->start();
  return true;
}

void TMainForm::PlugInProcessDone() {
  // Moved out so the member is empty while the handler runs and after it.
  const std::shared_ptr<PluginRun> run = std::move(pluginRun_);
  TDLib& bridge = *DllLib;
  // No callback writes behind this handler once the graph has stopped.
  bridge.StopGraph();
  processing::setCallbackTargets({});
  bool analyse = false;
  if (run) {
    const bool cancelled = processing::DXCancelled == 1;
    // A block the library handed back after the thread's last check, and not stored.
    if (run->outcome == processing::DXOutcome::Done && processing::DXWriteFailed) {
      run->outcome = processing::DXOutcome::Failed;
      platform::messageBox(platform::BoxIcon::Error, processing::kPluginProcessFailedText);
    }
    // Only a finished, uncancelled run is adopted; a failed or cancelled one is put back, except
    // after ConnectFailed, where no restore is made.
    if (run->outcome == processing::DXOutcome::Done && !cancelled)
      analyse = adoptPluginOutput(*run);
    else if (run->outcome != processing::DXOutcome::ConnectFailed)
      restoreBeforePluginRun(*run);
  }
  bridge.KillFilter(0);
  // Only the temporary file is removed; an undo file keeps the copy.
  if (run && run->workFile) run->workFile->remove();
  processing::DXCancelled = 0;
  openPlayer();
  ClearBusy();
  if (ProcessForm) ProcessForm->hide();
  ProcessForm.reset();
  doc::WaveDirty = true;
  RenderWave();
  // Last: the analysis keeps the window busy until it ends.
  if (analyse) {
    doc::AnalysisPending = true;
    analysis::StartAnalysis();
  }
}

bool TMainForm::adoptPluginOutput(const PluginRun& run) {
  TDLib& bridge = *DllLib;
  FormView view(*this);
  editor::UndoModel undo = view.undo();
  if (!run.undoCopy) undo.ResetUndoCaption();
  // A zero write position leaves SampleSize as it was before the run.
  if (processing::DXWritePos > 0) doc::SampleSize = processing::DXWritePos;
  doc::SampleStream.setSize(doc::SampleSize);
  const uint16_t oldChannels = doc::SampleChannels;
  // Channels are held to 1..2 and the rate to at least 1, whatever the library reports.
  doc::SampleChannels = uint16_t(std::clamp(bridge.GetNumOutChans(), 1, 2));
  doc::SampleRate = uint32_t(std::max(bridge.GetOutRate(), 1));
  // Bytes per second: for example, 44100 Hz stereo gives 44100 * 2 * 2 = 176400.
  doc::SampleByteRate = doc::SampleRate * doc::SampleChannels * 2u;
  doc::FirstChannel = 1;
  doc::LastChannel = uint8_t(doc::SampleChannels);
  closePlayer();
  setPlayerFormat(doc::SampleRate, doc::SampleChannels);
  undo.markModified();
  ShowFormatStatus();
  if (doc::SampleChannels == oldChannels) {
    // The same sound keeps its points: they move with the region's start.
    doc::FoundCount = processing::shiftPointsAfterRun(doc::FoundPoints, doc::FoundCount,
                                                      run.loop ? run.firstByte : 0,
                                                      doc::SampleSize);
    // After a range run the locators span the whole new sample.
    if (run.loop) {
      doc::LeftLocator = 0;
      doc::RightLocator = doc::SampleSize;
    }
    // Either way the locators are held within the new size.
    doc::RightLocator = std::min(doc::RightLocator, doc::SampleSize);
    doc::LeftLocator = std::min(doc::LeftLocator, doc::SampleSize);
    PopUp11Click();
    // False: the points were kept, so no fresh analysis is started.
    return false;
  }
  // Other channels: offsets mean something else, so the points are found anew.
  doc::StereoLinked = doc::SampleChannels == 2;
  doc::LeftLocator = 0;
  doc::RightLocator = doc::SampleSize;
  editor::showChannelControls(*this, view);
  editor::showWholeSample(*this, view);
  PopUp11Click();
  // True makes PlugInProcessDone start the analysis last.
  return true;
}

void TMainForm::restoreBeforePluginRun(const PluginRun& run) {
  // Without a copy that the thread took, nothing is put back.
  if (!run.copyTaken) return;
  FormView view(*this);
  editor::UndoModel undo = view.undo();
  if (run.undoCopy) {
    // The undo copy brings back the sample, its format and points, here and now, since
    // nothing is left to redo; no redo to a part.
    if (doc::UndoState == editor::kUndoProcessed) undo.mnuUndoClick();
    undo.leaveNothingToUndo();
    return;
  }
  platform::RawBytes before(size_t(run.oldSize));
  // A failed read leaves the sample as the run left it.
  if (run.workStream->readAt(0, before.data(), run.oldSize)) {
    doc::SampleStream.assign(std::move(before));
    doc::SampleSize = run.oldSize;
  }
}
