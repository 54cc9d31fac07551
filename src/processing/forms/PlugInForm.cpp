/*
 * Hosts a plugin's property pages on a tab bar, with named presets kept as registry values under a
 * key per plugin class ID. Presets are selected, stored and deleted through the bridge's persist
 * calls. FormShow opens a fresh audio driver, builds the tabs and layout, and loads the presets.
 * FormClose stops any preview, releases the driver and the CPU probe, tears down the tabs, and
 * returns the chosen range. A preview runs on its own thread, feeding audio through the Playback
 * sink into the driver and sampling CPU load along the way. Process or Cancel pressed during a
 * preview records a pending action and terminates the thread, and EndPreviewThread carries out
 * that action once the thread has ended.
 */
#include "processing/forms/PlugInForm.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QPointer>
#include <QTabBar>

#include <system_error>
#include <utility>

#include "analysis/Document.h"
#include "platform/Dialogs.h"
#include "platform/MainLoop.h"
#include "platform/forms/TextPlace.h"
#include "processing/DXBridgeCallback.h"
#include "processing/DXState.h"
#include "processing/PreviewThread.h"
#include "processing/PluginWindowLayout.h"
#include "processing/PresetFiles.h"
#include "transfer/forms/NamerForm.h"

namespace {

// This is always item 0 of presetbox. Only indexes above 0 name stored presets.
constexpr char kNoPreset[] = "No preset selected";
constexpr char kPresetsKey[] = "Software\\DirectShow\\Presets\\";
// In the words of the program's other failed saves.
constexpr char kPresetNotStored[] =
    "Error saving preset;\r\nMay be insufficent disk space or file may be open";
// The CPU label shows the average of this many samples.
constexpr int kCpuSamplesShown = 20;

QString qt(const std::string& text) { return QString::fromStdString(text); }

// A null pointer gives an empty QString.
QString wide(const char16_t* text) {
  return text ? QString::fromUtf16(text) : QString();
}

// Sets the object name and returns the same widget, so it can be stored in a member in one step.
template <class Widget>
Widget* named(Widget* widget, const char* name) {
  widget->setObjectName(name);
  return widget;
}

}  // namespace

// The preview's output: the writer and the CPU meter.
class TPlugInForm::Playback final : public processing::PreviewSink {
 public:
  explicit Playback(TPlugInForm& form) : form_(form) {}
  // Data written after the driver is released is dropped, not passed on.
  void write(const void* data, int64_t bytes) override {
    if (form_.AudioDriver) form_.AudioDriver->Write(data, bytes);
  }
  void takeCpuSample() override { form_.takeCpuSample(); }

 private:
  TPlugInForm& form_;
};

// A single static function object, returned by reference so it can be replaced. By default it
// gives the primary screen's available area, or 1024x768 when there is no screen.
std::function<QRect()>& pluginWorkArea() {
  static std::function<QRect()> area = [] {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  };
  return area;
}

TPlugInForm::TPlugInForm(TDLib& bridge, std::filesystem::path presetsFolder, bool presetsUsable,
                         std::string cpuProbeLibrary)
    : bridge_(bridge),
      presetsFolder_(std::move(presetsFolder)),
      presetsUsable_(presetsUsable),
      cpuProbeName_(std::move(cpuProbeLibrary)),
      playback_(std::make_unique<Playback>(*this)) {
  setObjectName("PlugInForm");
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  ProfileBox = named(new QGroupBox(" Profile: ", this), "ProfileBox");
  presetbox = named(new QComboBox(ProfileBox), "presetbox");
  presetbox->setToolTip("Select sampler profile");
  SaveAs = named(new QPushButton("Store", ProfileBox), "SaveAs");
  SaveAs->setToolTip("Store the current plugin's settings");
  // Store is enabled only when the presets are usable. Delete waits for enableRemove to see at
  // least one preset.
  SaveAs->setEnabled(presetsUsable_);
  Remove = named(new QPushButton("Delete", ProfileBox), "Remove");
  Remove->setEnabled(false);
  PlugTabHost = named(new QWidget(this), "PlugTabHost");
  PlugTab = named(new QTabBar(PlugTabHost), "PlugTab");
  CPUUsage = named(new QLabel("CPU: ---", PlugTabHost), "CPUUsage");
  CPUUsage->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  ProcessGroup = named(new QGroupBox(" Process: ", this), "ProcessGroup");
  PreviewButton = named(new QPushButton("Preview", ProcessGroup), "PreviewButton");
  PreviewButton->setToolTip("Preview the plugin in real time");
  SelLabel = named(new QLabel("Selection:", ProcessGroup), "SelLabel");
  ProcessBox = named(new QComboBox(ProcessGroup), "ProcessBox");
  ProcessBox->addItems({"All", "Loop"});
  CancelButton = named(new QPushButton("Cancel", ProcessGroup), "CancelButton");
  ProcessButton = named(new QPushButton("Process", ProcessGroup), "ProcessButton");
  ProcessButton->setToolTip("Process the sample");

  connect(PlugTab, &QTabBar::currentChanged, this, [this](int index) { PlugTabChange(index); });
  connect(SaveAs, &QPushButton::clicked, this, [this] { SaveAsClick(); });
  connect(Remove, &QPushButton::clicked, this, [this] { RemoveClick(); });
  // Qt emits activated only for a user's choice. The index changes made in GetPlugPresets
  // therefore load no preset, and RemoveClick calls presetboxChange itself.
  connect(presetbox, &QComboBox::activated, this, [this] { presetboxChange(); });
  connect(ProcessButton, &QPushButton::clicked, this, [this] { ProcessButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
  connect(PreviewButton, &QPushButton::clicked, this, [this] { PreviewButtonClick(); });
}

TPlugInForm::~TPlugInForm() {
  // The preview thread is stopped and waited for before the driver it writes to is released.
  stopPreview();
  AudioDriver.reset();
}

QWidget* TPlugInForm::pageHost() const { return PlugTabHost; }

void TPlugInForm::FormShow(int rangeMode, int deviceId) {
  // A new driver is made on every show, because FormClose releases it.
  AudioDriver = std::make_unique<processing::TAudioDriver>();
  PendingAction = 0;
  loadCpuProbe();
  {
    // With signals blocked, adding tabs does not reach PlugTabChange. Page 0 is shown once, at the
    // end.
    const QSignalBlocker quiet(PlugTab);
    for (int i = 1; i <= bridge_.GetNumPages(); ++i)
      PlugTab->addTab(wide(bridge_.GetTabName(int16_t(i - 1))));
  }
  // The whole layout is derived from the size of sheet 0 and the work area.
  const int w = bridge_.GetSheetSizeX(0);
  const int h = bridge_.GetSheetSizeY(0);
  const processing::PluginWindowLayout l = processing::layoutPluginWindow(w, h, pluginWorkArea()());
  // The page sits below the tab strip inside the host.
  bridge_.SetOrig(3, processing::kTabStripHeight);
  PlugTabHost->setGeometry(l.plugTab);
  PlugTab->setGeometry(0, 0, l.plugTab.width(), processing::kTabStripHeight);
  platform::placeText(CPUUsage, QRect(l.plugTab.width() - 90, l.plugTab.height() - 18, 86, 16));
  setGeometry(l.window);
  setFixedSize(l.window.size());
  ProfileBox->setGeometry(l.profileBox);
  Remove->setGeometry(l.removeLeft, 16, 45, 24);
  SaveAs->setGeometry(l.saveAsLeft, 16, 48, 24);
  presetbox->setGeometry(10, 17, l.presetboxWidth, 22);
  ProcessGroup->setGeometry(l.processGroup);
  PreviewButton->setGeometry(8, 20, l.processGroup.width() - 16, 24);
  platform::placeText(SelLabel, QRect(8, l.selLabelTop, l.processGroup.width() - 16, 16));
  ProcessBox->setGeometry(8, l.processBoxTop, l.processGroup.width() - 16, 22);
  CancelButton->setGeometry(8, l.cancelButtonTop, l.processGroup.width() - 16, 25);
  ProcessButton->setGeometry(8, l.processButtonTop, l.processGroup.width() - 16, 25);

  GetPlugPresets();
  enableRemove();
  // A rangeMode of 0 selects All; any other value selects Loop.
  ProcessBox->setCurrentIndex(rangeMode == 0 ? 0 : 1);
  // Preview is enabled only when the driver opens with a return of 0.
  PreviewButton->setEnabled(AudioDriver->Open(deviceId, 2, 16384, doc::SampleBits,
                                               int(doc::SampleRate)) == 0);
  bridge_.ShowPage(0);
}

int TPlugInForm::FormClose() {
  stopPreview();
  AudioDriver.reset();
  // EndQuery is called before the library is released. The three function pointers are cleared
  // with it, since they come from that library.
  if (EndQuery) EndQuery();
  CpuLibrary.reset();
  InitQuery = nullptr;
  GetCPU = nullptr;
  EndQuery = nullptr;
  // The range is read before the tabs go. FormClose returns 0 for All and 1 for Loop.
  const int range = ProcessBox->currentIndex();
  bridge_.KillPage(PlugTab->currentIndex());
  const QSignalBlocker quiet(PlugTab);
  while (PlugTab->count() > 0) PlugTab->removeTab(0);
  return range;
}

void TPlugInForm::PlugTabChange(int index) {
  if (index >= 0) bridge_.ShowPage(index);
}

std::optional<platform::RegistryKey> TPlugInForm::presetsKey(bool create) const {
  // A null class ID leaves the key at the base Presets path.
  const char* clsid = bridge_.GetCLSID();
  return platform::Registry().open(platform::RegistryRoot::CurrentUser,
                                   std::string(kPresetsKey) + (clsid ? clsid : ""), create);
}

void TPlugInForm::GetPlugPresets() {
  // The previous selection is kept if it is still in range, else item 0 is chosen. For example, an
  // index of 3 after a reload that leaves 2 items falls back to 0.
  const int remembered = std::max(presetbox->currentIndex(), 0);
  const QSignalBlocker quiet(presetbox);
  presetbox->clear();
  presetbox->addItem(kNoPreset);
  if (const auto key = presetsKey(true))
    for (const std::string& name : key->valueNames()) presetbox->addItem(qt(name));
  CPUUsage->setText("CPU: ---");
  presetbox->setCurrentIndex(presetbox->count() > 1 && remembered < presetbox->count() ? remembered
                                                                                        : 0);
}

void TPlugInForm::enableRemove() { Remove->setEnabled(presetbox->count() > 1); }

void TPlugInForm::presetboxChange() {
  // Index 0 (no preset) or -1 (empty box) loads nothing.
  if (presetbox->currentIndex() <= 0) return;
  if (bridge_.LoadPersistData(presetbox->currentText().toStdString().c_str()) != 0)
    platform::messageBox(platform::BoxIcon::Error, "Error saving preset!");
}

void TPlugInForm::SaveAsClick() {
  TPreNameF prompt;
  // The prompt is prefilled with the selected preset's name, or left blank for item 0.
  const std::string shown =
      presetbox->currentIndex() <= 0 ? std::string() : presetbox->currentText().toStdString();
  if (const std::optional<std::string> name = prompt.ask(shown); name && !name->empty()) {
    if (const auto key = presetsKey(true)) {
      const int existing = presetbox->findText(qt(*name), Qt::MatchExactly);
      // A name that already exists and is listed keeps its place; a new one goes to the end. For
      // example, with 3 items a new name gets position 3, which becomes the new last item after
      // the reload.
      const int position = key->valueExists(*name) && existing > 0 ? existing : presetbox->count();
      if (bridge_.SavePersistData(name->c_str()) != 0)
        platform::messageBox(platform::BoxIcon::Error, kPresetNotStored);
      GetPlugPresets();
      // The min guards the case where the reload listed fewer items than expected.
      presetbox->setCurrentIndex(std::min(position, presetbox->count() - 1));
    }
  }
  // The repaint and enableRemove also run when the prompt is cancelled or returns an empty name.
  bridge_.Repaint();
  enableRemove();
}

void TPlugInForm::RemoveClick() {
  const int selected = presetbox->currentIndex();
  if (selected <= 0) return;
  const std::string name = presetbox->currentText().toStdString();
  if (const auto key = presetsKey(true)) {
    if (key->valueType(name) == platform::RegistryType::Text) {
      // Only a file of our own Presets folder goes; the value goes whatever it names.
      const std::optional<std::string> file = key->readString(name);
      // A failed file removal is ignored; the registry value is still deleted.
      std::error_code ignored;
      if (file && processing::presetFileDeletable(*file, presetsFolder_))
        std::filesystem::remove(*file, ignored);
    }
    key->deleteValue(name);
  }
  GetPlugPresets();
  // The selection moves up one item. Deleting item 1 selects item 0, and presetboxChange then
  // loads nothing.
  presetbox->setCurrentIndex(std::max(selected - 1, 0));
  enableRemove();
  presetboxChange();
}

void TPlugInForm::ProcessButtonClick() {
  // During a preview, acceptance waits for EndPreviewThread; PendingAction 1 tells it to accept.
  if (platform::Thread* thread = PreviewThread.get()) {
    PendingAction = 1;
    thread->terminate();
    AudioDriver->Reset();
    return;
  }
  bridge_.StopGraph();
  accept();
}

void TPlugInForm::CancelButtonClick() {
  if (platform::Thread* thread = PreviewThread.get()) {
    // PendingAction 2 makes EndPreviewThread reject once the preview thread has ended.
    PendingAction = 2;
    thread->terminate();
    AudioDriver->Reset();
    return;
  }
  bridge_.StopGraph();
  reject();
}

void TPlugInForm::PreviewButtonClick() {
  if (platform::Thread* thread = PreviewThread.get()) {
    // Stopping the preview sets PendingAction 0, so its end only tidies up and the dialog stays
    // open.
    AudioDriver->Reset();
    AudioDriver->Flush();
    PreviewButton->setText("Preview");
    PendingAction = 0;
    thread->terminate();
    return;
  }
  const processing::PreviewRegion region =
      processing::previewRegion(doc::LeftLocator, doc::RightLocator, doc::SampleSize);
  // Nothing to feed: a preview would spin on an empty region.
  if (region.bytes == 0 || !AudioDriver) return;
  // The CPU counters restart with each preview.
  CpuSum = 0;
  CpuCount = 0;
  CPUUsage->setText("CPU: 0%");
  PreviewButton->setText("Stop");
  // The preview's read position and remaining byte count start at the region set by the locators.
  processing::DXReadPos = region.first;
  processing::DXBytesLeft = region.bytes;
  AudioDriver->ClearAbort();
  processing::CallbackTargets targets;
  targets.bridge = &bridge_;
  targets.preview = playback_.get();
  // The callback targets are set before the thread starts, so callbacks find the bridge and the
  // writer.
  processing::setCallbackTargets(std::move(targets));
  auto* thread = new processing::TPreviewThread(bridge_, doc::SampleStream, region);
  thread->setPriority(0);
  thread->OnTerminate = [this] { EndPreviewThread(); };
  thread->FreeOnTerminate = true;
  PreviewThread = thread;
  thread->start();
}

void TPlugInForm::EndPreviewThread() {
  PreviewThread.reset();
  processing::DXPreviewMode = 0;
  // After a failed graph, it is neither stopped nor disconnected.
  if (!processing::DXFailed) {
    bridge_.StopGraph();
    bridge_.Disconnect();
  }
  // No callback comes after StopGraph: the writer may go.
  processing::setCallbackTargets({});
  // The pending action is read and reset in one step, so it is carried out at most once per end.
  const int pending = std::exchange(PendingAction, 0);
  if (pending == 1) accept();
  if (pending == 2) reject();
  // The button text is reset here only on failure. A stop from the button has already reset it.
  if (processing::DXFailed) PreviewButton->setText("Preview");
  CPUUsage->setText("CPU: ---");
}

// Used by the destructor, FormClose and closeEvent. It blocks until the preview thread has
// finished, and its PendingAction 2 makes that end reject the dialog.
void TPlugInForm::stopPreview() {
  platform::Thread* thread = PreviewThread.get();
  if (!thread) return;
  PendingAction = 2;
  thread->terminate();
  if (AudioDriver) AudioDriver->Reset();
  thread->waitFor();
}

void TPlugInForm::closeEvent(QCloseEvent* event) {
  stopPreview();
  QDialog::closeEvent(event);
}

void TPlugInForm::loadCpuProbe() {
  // Each function is looked up only if the one before was found. InitQuery is called as soon as it
  // exists.
  CpuLibrary = platform::Library::load(cpuProbeName_);
  if (!CpuLibrary) return;
  InitQuery = CpuLibrary->function<int32_t()>("InitQuery");
  if (InitQuery) GetCPU = CpuLibrary->function<int32_t()>("GetCPU");
  if (GetCPU) EndQuery = CpuLibrary->function<void()>("EndQuery");
  if (InitQuery) InitQuery();
}

void TPlugInForm::takeCpuSample() {
  if (!GetCPU) return;
  // Each sample adds 100 minus GetCPU's reading. For example, 20 readings of 70 add up to 600,
  // which shows as 30%.
  CpuSum += 100 - GetCPU();
  if (++CpuCount < kCpuSamplesShown) return;
  // exchange reads the sum and zeroes it in one step.
  const int64_t shown = CpuSum.exchange(0) / kCpuSamplesShown;
  CpuCount = 0;
  // The label is set through the main loop, and the QPointer lets the posted call skip a label
  // that no longer exists.
  QPointer<QLabel> label = CPUUsage;
  platform::mainloop::post([label, shown] {
    if (label) label->setText(QString("CPU: %1%").arg(shown));
  });
}
