// The main window's life: create, show, deactivate, close query, close and destroy.

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMoveEvent>
#include <QTimer>
#include <QToolBar>
#include <QWheelEvent>

#include <exception>

#include "analysis/Document.h"
#include "analysis/DocumentResets.h"
#include "analysis/RecentFiles.h"
#include "analysis/WavParser.h"
#include "editor/ConfigRegistryKey.h"
#include "editor/ConfigValues.h"
#include "editor/forms/LaterWindows.h"
#include "editor/Settings.h"
#include "editor/UndoFileThread.h"
#include "editor/forms/MainForm.h"
#include "editor/forms/WaveBox.h"
#include "export/KeymapModel.h"
#include "platform/Clipboard.h"
#include "platform/Dialogs.h"
#include "platform/Help.h"
#include "platform/Registry.h"
#include "playback/LoopPlayer.h"
#include "processing/forms/PlugInForm.h"
#include "processing/forms/ProcessForm.h"

namespace {

constexpr char kTitle[] = "Brackenloop";
constexpr char kUndoPrefix[] = "BLT";
constexpr char kLayoutValue[] = "Layout";
constexpr int kNoTopic = 0;

// The application's events the window hooks: the wheel, and F1 over an open menu,
// which shows the topic of the item under the mouse.
class ApplicationHooks final : public QObject {
 public:
  explicit ApplicationHooks(TMainForm* form) : QObject(form), form_(form) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Wheel)
      return form_->WheelHook(watched, static_cast<QWheelEvent*>(event));
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1)
      if (auto* open = qobject_cast<QMenu*>(watched)) return showTopicOf(open->activeAction());
    return false;
  }

 private:
  static bool showTopicOf(const QAction* item) {
    const int topic = item ? item->property("topic").toInt() : kNoTopic;
    if (topic == kNoTopic)
      platform::help().showContents();
    else
      platform::help().showTopic(topic);
    return true;
  }

  TMainForm* form_;
};

uint8_t stateByte(Qt::WindowStates state) {
  if (state & Qt::WindowMaximized) return 2;
  if (state & Qt::WindowMinimized) return 1;
  return 0;
}

std::optional<platform::RegistryKey> layoutKey(bool create) {
  return platform::Registry().open(platform::RegistryRoot::CurrentUser, editor::kConfigKeyPath,
                                   create);
}

std::optional<platform::RegistryKey> layoutKey(const platform::RegistryBatch& batch) {
  return batch.open(platform::RegistryRoot::CurrentUser, editor::kConfigKeyPath, true);
}

void storeLayout(const std::optional<platform::RegistryKey>& key, const QByteArray& layout) {
  if (key) key->writeBinary(kLayoutValue, std::vector<uint8_t>(layout.begin(), layout.end()));
}

}  // namespace

TMainForm::TMainForm(std::unique_ptr<editor::Player> player,
                     playback::TThreadedTimer::ThreadMode cursorTimerMode,
                     const MainFormOptions& options)
    : player_(player ? std::move(player) : std::make_unique<playback::LoopPlayer>()),
      commandLine_(QCoreApplication::arguments()) {
  buildWindow();
  buildTransport(cursorTimerMode);
  DllLib = std::make_unique<TDLib>(options.bridgeLibrary);
  cpuProbeLibrary_ = options.cpuProbeLibrary;
  analysis::installDocumentHost(this);
  FormCreate();
}

TMainForm::~TMainForm() {
  platform::clipboard().watch({});
  // Nothing reaches a window that is going.
  for (const auto& entry : toolbars_) entry.second->disconnect(this);
  QObject::disconnect(qApp, nullptr, this, nullptr);
  if (&analysis::documentHost() == this) analysis::installDocumentHost(nullptr);
  dropOpenDialog();
  // The undo file's thread is done with the file before it goes.
  editor::dropUndoFileThread();
  FormDestroy();
}

// ---- Create ----

void TMainForm::FormCreate() {
  // Linux starts with every floating-point exception masked already.
  setStartValues();
  wheelFilter_ = new ApplicationHooks(this);
  qApp->installEventFilter(wheelFilter_);
  makeUndoFile();
  platform::clipboard().watch([this] { Edit3Click(); });
  player_->setStream(&doc::SampleStream);
  readSettings();
  initialise();
}

void TMainForm::setStartValues() {
  editor::settings = editor::Settings{};
  doc::AnalysisRunning = false;
  doc::UndoState = 0;
  doc::UndoEnabled = false;
  doc::UndoStart = 0;
  doc::UndoSize = 0;
  doc::SampleChannels = 1;
  doc::SampleBits = 16;
  doc::PreEmphasis = 0.63;
  doc::FileLoaded = false;
  doc::Busy = false;
  doc::CurrentFile.clear();
}

// Without a usable temporary folder there is no undo file, and undo stays off for the
// run. Qt answers "" for a TMPDIR that does not exist: that is no folder, never the
// current one.
void TMainForm::makeUndoFile() {
  TempDir = QFile::encodeName(QDir::tempPath()).toStdString();
  if (TempDir.empty()) return;
  std::optional<platform::TempFile> made = platform::createTempFileIn(TempDir, kUndoPrefix);
  if (!made) return;
  TempFileName = made->path().string();
  doc::UndoStream = std::move(made);
}

void TMainForm::readSettings() {
  const bool opened = editor::readConfigAtStart(
      platform::Registry(), {doc::UndoStream.has_value(), [this] { SetBarHeights(); }});
  if (!opened) setCommandEnabled("Transmit1", false);
  showSettings();
  if (!opened) platform::showMessage(editor::kRegistryAccessFailed);
}

// The settings that live in controls and in the player.
void TMainForm::showSettings() {
  const editor::Settings& s = editor::settings;
  player_->DeviceID = s.DeviceID;
  player_->BufferSeconds = s.BufferSeconds;
  player_->BufferCount = s.BufferCount;
  setCommandChecked("SpeedButton5", s.ShowSampleIcons);
  setCommandChecked("SpeedButton6", s.ShowLockIcons);
  setCommandChecked("SpeedButton7", s.ShowDisabledIcons);
  setCommandChecked("SelectionBar1", s.ShowSegmentBar);
  setCommandChecked("Regionbar1", s.ShowRegionBar);
  setCommandChecked("mnuPpanel", s.PanelAtTop);
  for (int i = 0; i < editor::kRecentFileCount; ++i)
    analysis::recentFiles().set(i, s.RecentFiles[i]);
}

// The other way, for the close.
void TMainForm::takeSettings() {
  editor::Settings& s = editor::settings;
  s.DeviceID = player_->DeviceID;
  s.BufferSeconds = player_->BufferSeconds;
  s.BufferCount = player_->BufferCount;
  s.ShowSegmentBar = action("SelectionBar1")->isChecked();
  s.ShowRegionBar = action("Regionbar1")->isChecked();
  s.PanelAtTop = action("mnuPpanel")->isChecked();
  s.Maximised = isMaximized();
  takeOpenFolder();
  if (laterWindows_ && laterWindows_->preform) laterWindows_->preform->takeSettings(s);
  for (int i = 0; i < editor::kRecentFileCount; ++i)
    s.RecentFiles[i] = action("SubOpenItem" + std::to_string(i + 1))->data().toString().toStdString();
}

void TMainForm::initialise() {
  try {
    AddRecentFile({});
    doc::AnalysisSettings = doc::TAnalysisSettings{};
    exporting::KeymapNote = 48;
    exporting::KeymapInterval = 0;
    doc::WaveDirty = true;
    doc::SegmentPoints[0].Position = 0;
    doc::SelectedIndex = 1;
    doc::SelectedIndexSaved = 0;
    RefreshFileMenu();
    // Reads nothing without a current file.
    if (analysis::HasFile()) analysis::ReadSampleFile();
    StatusPanel(1)->setText("No File Loaded");
    StatusPanel(0)->clear();
    doc::Threshold = 65535;
  } catch (const std::exception&) {
    platform::showMessage("An error occurred when initialising Brackenloop!");
  }
}

// ---- Show ----

void TMainForm::FormShow() {
  BuildPlugInMenu();
  SetButtonCaptions();
  const editor::Settings& s = editor::settings;
  resize(s.WindowWidth, s.WindowHeight);
  move(s.WindowLeft, s.WindowTop);
  keepNormalBounds();
  if (player_->deviceCount() == 0)
    platform::messageBox(platform::BoxIcon::Error,
                         "Error! - no soundcard found - check system control panel");
  loadToolbarLayout();
  applyOldRightMouse();
  setAcceptDrops(true);
  syncToolbarTicks();
  openCommandLineFile();
}

void TMainForm::loadToolbarLayout() {
  const std::optional<platform::RegistryKey> key = layoutKey(false);
  if (!key) return;
  const std::optional<std::vector<uint8_t>> layout = key->readBinary(kLayoutValue);
  if (!layout) return;
  // A layout Qt cannot read leaves the designed one.
  restoreState(QByteArray(reinterpret_cast<const char*>(layout->data()), qsizetype(layout->size())));
}

void TMainForm::saveToolbarLayout() const { storeLayout(layoutKey(true), saveState()); }

// With the old right button, the waveform's menu opens on a right click and the four
// tools that use that button go.
void TMainForm::applyOldRightMouse() {
  const bool old = editor::settings.OldRightMouse;
  for (const char* tool : {"breverse", "bcopy", "bsseg", "bzoom"}) setCommandVisible(tool, !old);
  Paintbox1->setContextMenuPolicy(old ? Qt::CustomContextMenu : Qt::PreventContextMenu);
}

// ---- Deactivate ----

void TMainForm::FormDeactivate() { editor::settings.SavedWindowState = stateByte(windowState()); }

// ---- Close ----

void TMainForm::closeEvent(QCloseEvent* event) {
  if (closed_) {
    event->accept();
    return;
  }
  // However it comes, a close waits for the work that owns the document.
  if (doc::Busy) {
    event->ignore();
    return;
  }
  bool CanClose = true;
  FormCloseQuery(CanClose);
  if (!CanClose) {
    event->ignore();
    return;
  }
  FormClose();
  closed_ = true;
  event->accept();
  QCoreApplication::quit();
}

// A maximised or minimised window reports other bounds than the ones to come back to, so
// the normal ones are kept as they change.
void TMainForm::keepNormalBounds() {
  const Qt::WindowStates state = windowState();
  if (state & Qt::WindowMinimized) return;
  if (!(state & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
    normalBounds_ = QRect(pos(), size());
    frameOffset_ = pos() - geometry().topLeft();
    return;
  }
  // Qt's own record of the normal state: the inside, without the frame.
  const QRect normal = normalGeometry();
  if (normal.isValid()) normalBounds_ = QRect(normal.topLeft() + frameOffset_, normal.size());
}

void TMainForm::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  keepNormalBounds();
}

void TMainForm::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange) keepNormalBounds();
}

void TMainForm::takeBounds() {
  editor::Settings& s = editor::settings;
  const bool normal = stateByte(windowState()) == 0 && !isFullScreen();
  if (normal) keepNormalBounds();
  if (normal || !normalBounds_.isEmpty()) {
    s.WindowWidth = normalBounds_.width();
    s.WindowHeight = normalBounds_.height();
    s.WindowTop = normalBounds_.top();
    s.WindowLeft = normalBounds_.left();
  }
  s.SavedWindowState = stateByte(windowState());
}

void TMainForm::FormCloseQuery(bool& CanClose) {
  const bool ask = !saveBeforeCloseDone_ && doc::FileLoaded &&
                   analysis::HasModifiedMark(caption()) && editor::settings.PromptOnClose;
  platform::BoxButton answer = platform::BoxButton::No;
  if (ask)
    answer = platform::messageBox(
        platform::BoxIcon::None, "Save changes to " + doc::CurrentFile + "?",
        {platform::BoxButton::Yes, platform::BoxButton::No, platform::BoxButton::Cancel},
        "Current File Not Saved");
  if (answer == platform::BoxButton::Yes) {
    // This close waits for the save: the stream is freed only after its thread ends.
    // A save that failed or was cancelled keeps the window and the edit.
    CanClose = false;
    save([this](bool saved) {
      if (!saved) return;
      saveBeforeCloseDone_ = true;
      // Queued: a save that ends at once ends inside this close, which Qt would not
      // start again.
      QTimer::singleShot(0, this, [this] { close(); });
    });
    return;
  }
  takeBounds();
  if (answer == platform::BoxButton::Cancel) {
    CanClose = false;
    return;
  }
  player_->SetChannelVolume(4);
  CanClose = true;
}

void TMainForm::FormClose() {
  Closing = true;
  SuperTimer1->SetEnabled(false);
  doc::CursorRunning = false;
  player_->Stop();
  player_->Close();
  takeSettings();
  // Dozens of values, each file written once.
  platform::RegistryBatch batch{platform::Registry()};
  editor::writeConfigAtClose(batch, {doc::UndoStream.has_value(), {}});
  storeLayout(layoutKey(batch), saveState());
  batch.commit(platform::RegistryRoot::CurrentUser);
  if (doc::UndoStream) doc::UndoStream->remove();
  doc::UndoStream.reset();
}

// ---- Destroy ----

void TMainForm::FormDestroy() {
  if (wheelFilter_) qApp->removeEventFilter(wheelFilter_);
  // No tick runs once the player is gone.
  SuperTimer1->SetEnabled(false);
  SuperTimer1->SetOnTimer(nullptr);
  if (player_) player_->setOnWaveoutput(nullptr);
  // The player lets go of the stream before it is emptied.
  player_.reset();
  doc::SampleStream.clear();
  saveToolbarLayout();
  // A window that never closed leaves no undo file behind.
  if (doc::UndoStream) doc::UndoStream->remove();
  doc::UndoStream.reset();
}
