/*
 * Collects wave files into a list and sends them one after another to the sampler through the
 * active driver, optionally followed by a key map. Files come from the load dialog, from drops out
 * of the shell or from swaps within the list; each is checked with CheckWaveFile, whose report
 * reaches lastCheck_ through an observer that exists only while the window shows. Batch Send runs
 * Identify, then BatchStart, then BatchSendNext once per file, then finishBatch and
 * BatchMappingDone, and ends in BatchEnd or BatchFailed. Each step starts from a driver callback
 * that onEnd posts to the main loop, guarded by a token and the alive_ pointer. The steps share
 * TransferAborted, doc::Busy, CurrentProfile, TransferSampleNumber, BatchIndex and SentSampleNames
 * with other code.
 */
#include "transfer/forms/transferform.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCollator>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <sys/stat.h>

#include "analysis/Document.h"
#include "analysis/DocumentHost.h"
#include "analysis/LoadDialog.h"
#include "analysis/LoadQuestions.h"
#include "analysis/WaveSmoother.h"
#include "editor/Player.h"
#include "editor/forms/LaterWindows.h"
#include "editor/forms/MainForm.h"
#include "export/KeymapSettings.h"
#include "export/SaveNames.h"
#include "export/forms/Unit6.h"
#include "platform/Dialogs.h"
#include "platform/Help.h"
#include "platform/MainLoop.h"
#include "playback/PreviewFile.h"
#include "transfer/SamplerProfile.h"
#include "transfer/TransferState.h"
#include "transfer/forms/DriverError.h"
#include "transfer/forms/HelpKey.h"
#include "transfer/forms/TransferControls.h"
#include "transfer/forms/backscsi.h"
#include "transfer/forms/pform.h"

using namespace transfer;

// Shown by BatchMappingDone when the batch was not aborted.
const char kBatchTransferComplete[] = "Batch transfer complete!";
// Warned during a batch for a check result other than 0 or 1.
const char kWaveFileCorrupted[] = "Wave File Corrupted!\r\n";

namespace {

// Text of status panel 1 while no batch runs, and after an end or an abort.
constexpr const char* kInactive = "Inactive";
constexpr int kPathColumn = 0;
constexpr int kSizeColumn = 1;
constexpr int kEntryColumns = 5;  // path, size, low, root and high key

// Always writes to panel 1 of the document host's status bar.
void status(const std::string& text) { analysis::documentHost().setStatusText(1, text); }

void warning(const std::string& text) { platform::messageBox(platform::BoxIcon::Warning, text); }

// Both go through QFile's file-name encoding, so a path survives the trip between std::string and
// the list's QString.
QString qt(const std::string& text) { return QFile::decodeName(text.c_str()); }
std::string local(const QString& text) { return QFile::encodeName(text).toStdString(); }

// True for anything stat can reach, directories included.
bool fileExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

std::string pathOf(const QTreeWidgetItem* entry) { return local(entry->text(kPathColumn)); }

using transferforms::button;

// Returns the same pointer, so a widget can be created, named and assigned in one line.
template <class Widget>
Widget* named(Widget* widget, const char* name) {
  widget->setObjectName(name);
  return widget;
}

// The file list: drags within it reorder the entries, files from the shell are added,
// drags from anywhere else are refused.
class BatchList final : public QTreeWidget {
 public:
  // The list is created as a child of the window, so the window outlives the reference.
  BatchList(TBatchTrans& window, QWidget* parent) : QTreeWidget(parent), window_(window) {}

 protected:
  // Enter and move both go through take, so acceptance is decided again at every position of the
  // drag.
  void dragEnterEvent(QDragEnterEvent* event) override { take(event); }
  void dragMoveEvent(QDragMoveEvent* event) override { take(event); }
  void dropEvent(QDropEvent* event) override {
    // Copy: the list's own drag must not remove what it dragged.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // A drag inside the list swaps the dragged entry with the one under the cursor; a drop on
    // empty space gives a null target, which ListView1DragDrop ignores.
    if (event->source() == this) {
      window_.ListView1DragDrop(event->source(), itemAt(event->position().toPoint()));
      return;
    }
    // Only drops from outside the application have no source; drops from other widgets of the
    // program are accepted but do nothing.
    if (!event->source()) window_.WMDropFiles(*event->mimeData());
  }
  void keyPressEvent(QKeyEvent* event) override {
    // ListView1KeyPress: typing finds nothing in this list; Esc goes to the window.
    if (event->key() == Qt::Key_Escape) {
      // Ignoring the key passes it to the window, whose keyPressEvent may abort a running batch.
      event->ignore();
      return;
    }
    QTreeWidget::keyPressEvent(event);
  }

 private:
  // Accepts a drag out of this list, or a URL drag from outside the application; everything else
  // is refused.
  void take(QDragMoveEvent* event) {
    const bool fromShell = !event->source() && event->mimeData()->hasUrls();
    if (window_.ListView1DragOver(event->source()) || fromShell) {
      event->setDropAction(Qt::CopyAction);
      event->accept();
      return;
    }
    event->ignore();
  }

  TBatchTrans& window_;
};

}  // namespace

// build must come first: ProfileChoice needs ComboBox1 to exist.
TBatchTrans::TBatchTrans(TMainForm& mainWindow) : main_(mainWindow) {
  build();
  profiles_ = std::make_unique<ProfileChoice>(main_, *ComboBox1);
  exporting::installBatchWindow(this);
  playback::installPreviewWindow(playback::PreviewSlot::BatchTransfer, this);
}

// The preview slot is always cleared; the batch-window slot only when it still points at this
// window.
TBatchTrans::~TBatchTrans() {
  playback::installPreviewWindow(playback::PreviewSlot::BatchTransfer, nullptr);
  if (&exporting::batchWindow() == this) exporting::installBatchWindow(nullptr);
  // A batch still running when the program ends: the driver must not read a file gone.
  if (running_) {
    // The flag is set only for the Abort and then cleared again, so no abort is left pending once
    // the window is gone.
    TransferAborted = true;
    if (ActiveDriver) ActiveDriver->Abort();
    closeBatchFile();
    doc::Busy = false;
    TransferAborted = false;
  }
}

void TBatchTrans::build() {
  setObjectName("BatchTrans");
  setWindowTitle("Batch sample transfer");
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(this);

  auto* profile = new QGroupBox("Profile:", this);
  auto* profileRow = new QHBoxLayout(profile);
  ComboBox1 = named(new QComboBox(profile), "ComboBox1");
  ComboBox1->setToolTip("Select sampler profile");
  Button9 = button("Button9", "Edit", profile);
  Label3 = named(new QLabel("Position:", profile), "Label3");
  Edit1 = named(new QSpinBox(profile), "Edit1");
  // Position in the sampler, 0 to 32767; firstNumber adds the profile's SampleOffset to it.
  Edit1->setRange(0, 32767);
  Edit1->setValue(0);
  profileRow->addWidget(ComboBox1, 1);
  profileRow->addWidget(Button9);
  profileRow->addWidget(Label3);
  profileRow->addWidget(Edit1);
  layout->addWidget(profile);

  ListView1 = named(new BatchList(*this, this), "ListView1");
  ListView1->setColumnCount(kEntryColumns);
  ListView1->setHeaderLabels({"Name", "Size", "Low", "Root", "High"});
  ListView1->setColumnWidth(kPathColumn, 323);
  ListView1->headerItem()->setTextAlignment(kSizeColumn, Qt::AlignCenter);
  // Hides columns 2 to 4 (low, root and high key), so only name and size show.
  for (int column = kSizeColumn + 1; column < kEntryColumns; ++column) ListView1->hideColumn(column);
  ListView1->setRootIsDecorated(false);
  // Remove deletes every selected row, while Play and double-click take only the first selected
  // one.
  ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView1->setDragEnabled(true);
  ListView1->setAcceptDrops(true);
  ListView1->setDragDropMode(QAbstractItemView::DragDrop);
  // Copy, so the list's own drags never delete a row; reordering is done by swapping texts.
  ListView1->setDefaultDropAction(Qt::CopyAction);
  ListView1->setToolTip("Samples to be transferred (Double click to open)");
  layout->addWidget(ListView1, 1);

  auto* controls = new QGridLayout;
  CheckBox2 = named(new QCheckBox("Auto map", this), "CheckBox2");
  // Auto map counts only while enabled as well (see BatchStart), so it has no effect for a
  // GenericMidiSds profile.
  CheckBox2->setChecked(true);
  Button3 = button("Button3", "Add", this);
  Button2 = button("Button2", "Remove", this);
  Button6 = button("Button6", "Clear All", this);
  Button11 = button("Button11", "Sort", this);
  Button8 = button("Button8", "Play", this);
  Button5 = button("Button5", "Set Mapping", this);
  Button4 = button("Button4", "Batch Send", this);
  Button7 = button("Button7", "Abort dump", this);
  // These need a non-empty list; Remove stays enabled here, and FormShow disables it when the list
  // is empty.
  for (QPushButton* off : {Button6, Button11, Button8, Button4, Button7}) off->setEnabled(false);
  controls->addWidget(Button3, 0, 0);
  controls->addWidget(Button2, 0, 1);
  controls->addWidget(Button6, 0, 2);
  controls->addWidget(Button11, 0, 3);
  controls->addWidget(Button8, 0, 4);
  controls->addWidget(CheckBox2, 1, 0);
  controls->addWidget(Button5, 1, 1);
  controls->addWidget(Button4, 1, 2);
  controls->addWidget(Button7, 1, 3);
  layout->addLayout(controls);

  // Kept as the form has them: hidden, and enabled only with the list buttons.
  Label1 = named(new QLabel("Low:", this), "Label1");
  Label2 = named(new QLabel("Root:", this), "Label2");
  Label4 = named(new QLabel("High:", this), "Label4");
  ComboBox2 = named(new QComboBox(this), "ComboBox2");
  ComboBox3 = named(new QComboBox(this), "ComboBox3");
  ComboBox4 = named(new QComboBox(this), "ComboBox4");
  for (QWidget* unused : std::initializer_list<QWidget*>{Label1, Label2, Label4, ComboBox2,
                                                         ComboBox3, ComboBox4}) {
    unused->hide();
    unused->setEnabled(false);
  }

  auto* bottom = new QHBoxLayout;
  Button1 = button("Button1", "OK", this);
  Button10 = button("Button10", "Help", this);
  bottom->addStretch(1);
  bottom->addWidget(Button1);
  bottom->addWidget(Button10);
  layout->addLayout(bottom);

  // activated fires only on a user's choice, not when the list is refilled in code.
  connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
  connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
  connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
  connect(Button7, &QPushButton::clicked, this, [this] { Button7Click(); });
  connect(Button8, &QPushButton::clicked, this, [this] { Button8Click(); });
  connect(Button9, &QPushButton::clicked, this, [this] { Button9Click(); });
  connect(Button10, &QPushButton::clicked, this, [this] { Button10Click(); });
  connect(Button11, &QPushButton::clicked, this, [this] { Button11Click(); });
  // OK goes through done, which refuses to close while a batch runs.
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { ListView1DblClick(); });
  addHelpKey(*this, kBatchHelpContext);

  adjustSize();
  // Centers the window on the primary screen's available area.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

// ---- What others ask of it ----

int32_t TBatchTrans::fileCount() const { return ListView1->topLevelItemCount(); }

// The caption doubles as the preview state: "Play" when idle, "Stop" while a file plays.
std::string TBatchTrans::playCaption() const { return Button8->text().toStdString(); }

void TBatchTrans::setPlayCaption(const std::string& caption) {
  Button8->setText(QString::fromStdString(caption));
}

// Paths in the list's current order, which is the order a batch sends them.
std::vector<std::string> TBatchTrans::entryPaths() const {
  std::vector<std::string> paths;
  for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
    paths.push_back(pathOf(ListView1->topLevelItem(i)));
  return paths;
}

// Each string from batchEntryTexts fills the next column; the size is centered to match its
// header.
void TBatchTrans::addEntry(const std::string& path, int64_t dataSize) {
  QStringList texts;
  for (const std::string& text : batchEntryTexts(path, dataSize)) texts << qt(text);
  auto* entry = new QTreeWidgetItem(texts);
  entry->setTextAlignment(kSizeColumn, Qt::AlignCenter);
  ListView1->addTopLevelItem(entry);
}

// Reports the file's format only if the observer delivered a report for this same path during
// CheckWaveFile. Result 0 means usable, 1 is treated as an unrecognised type, and 2 as corrupt.
TBatchTrans::Checked TBatchTrans::check(const std::string& path) {
  lastCheck_.reset();
  Checked checked;
  checked.result = analysis::CheckWaveFile(path);
  if (lastCheck_ && lastCheck_->fileName == path) checked.format = lastCheck_;
  // Without its report the file cannot be sent or listed.
  if (checked.result != 2 && !checked.format) checked.result = 2;
  // A result of 0 or 1 therefore always carries a format, which callers dereference without a
  // check.
  return checked;
}

// ---- Show, keys and close ----

void TBatchTrans::showEvent(QShowEvent* event) {
  // The check's findings are the Sampler Transfer window's File* while this one shows.
  observation_ = analysis::addWaveCheckObserver([this](const analysis::WaveCheckReport& report) {
    // Stored before the SMDIForm test, so check() gets the report even when that window does not
    // exist.
    lastCheck_ = report;
    LaterWindows* later = main_.laterWindows();
    if (!later || !later->SMDIForm) return;
    TSMDIForm& form = *later->SMDIForm;
    form.FileRate = report.rate;
    form.FileBits = report.bits;
    form.FileChannels = report.channels;
    form.FileDataSize = report.dataSize;
    form.FileDataOffset = report.dataOffset;
  });
  // The observer is in place before FormShow runs.
  QDialog::showEvent(event);
  FormShow();
}

void TBatchTrans::hideEvent(QHideEvent* event) {
  observation_ = analysis::WaveCheckObservation();
  QDialog::hideEvent(event);
}

// Esc is first offered to escapeAborts with the Abort button; only when that does not take the key
// does the dialog's own handling, which closes it, apply.
void TBatchTrans::keyPressEvent(QKeyEvent* event) {
  if (transferforms::escapeAborts(*event, *Button7, [this] { Button7Click(); })) return;
  QDialog::keyPressEvent(event);
}

// The title bar's close is refused while a batch runs.
void TBatchTrans::closeEvent(QCloseEvent* event) {
  if (running_) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TBatchTrans::done(int result) {
  // The batch must end first: it reads the window's list and its file.
  if (running_) return;
  // Runs for every end of the dialog, OK or Esc, before it hides.
  FormClose();
  QDialog::done(result);
}

// At window level only file drops from outside the application are accepted.
void TBatchTrans::dragEnterEvent(QDragEnterEvent* event) {
  if (!event->source() && event->mimeData()->hasUrls()) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return;
  }
  event->ignore();
}

void TBatchTrans::dropEvent(QDropEvent* event) {
  event->setDropAction(Qt::CopyAction);
  event->accept();
  if (!event->source()) WMDropFiles(*event->mimeData());
}

// Stops the editor's playback and closes its player while a file is loaded, so previews can open
// the device; FormClose reopens it.
void TBatchTrans::FormShow() {
  setAcceptDrops(true);
  if (doc::FileLoaded) {
    main_.Button24Click();
    analysis::documentHost().closePlayer();
  }
  status(kInactive);
  profiles_->refill();
  ComboBox1Change();
  // Only Remove is disabled here; the other list buttons keep their state.
  if (ListView1->topLevelItemCount() == 0) Button2->setEnabled(false);
}

// Stops a running preview and keeps the chosen profile's index in LastProfileIndex for the next
// show.
void TBatchTrans::FormClose() {
  if (playCaption() != "Play") stopPreview();
  LastProfileIndex() = ComboBox1->currentIndex();
  if (doc::FileLoaded) {
    // A preview leaves the device opened with the file's format.
    main_.player().Close();
    analysis::documentHost().openPlayer();
  }
}

// CheckSDS reads CurrentProfile, so the choice must be applied first.
void TBatchTrans::ComboBox1Change() {
  profiles_->select();
  CheckSDS();
}

// Mapping is offered for every sampler type except GenericMidiSds.
void TBatchTrans::CheckSDS() {
  const bool maps = CurrentProfile.SamplerType != GenericMidiSds;
  Button5->setEnabled(maps);
  CheckBox2->setEnabled(maps);
}

// ---- The list ----

void TBatchTrans::setListButtonsEnabled(bool enabled) {
  // Includes the hidden key labels and boxes, so they follow the list buttons.
  for (QWidget* control : std::initializer_list<QWidget*>{Button2, Button6, Button11, Button8,
                                                          Button4, Label1, Label2, Label4,
                                                          ComboBox2, ComboBox3, ComboBox4})
    control->setEnabled(enabled);
}

void TBatchTrans::EnableBatchListControls() { setListButtonsEnabled(true); }

void TBatchTrans::DisableBatchListControls() { setListButtonsEnabled(false); }

// The caption is reset first, so the button offers Play even if the player fails to close.
void TBatchTrans::stopPreview() {
  setPlayCaption("Play");
  main_.Button24Click();
  main_.player().Close();
}

// The load dialog is shared with the editor's Open: it is switched to multi-select with Add
// captions, then restored whether or not the user picked anything.
void TBatchTrans::Button3Click() {
  if (playCaption() == "Stop") stopPreview();
  analysis::LoadDialog* dialog = analysis::loadDialog();
  if (!dialog) return;
  dialog->setMultiSelect(true);
  dialog->setAcceptCaption("&Add");
  dialog->setCaption("Select Waveforms");
  dialog->FileNames.clear();
  std::vector<std::string> files;
  if (dialog->execute()) {
    files = dialog->FileNames;
    // A single pick may arrive only in FileName.
    if (files.empty() && !dialog->FileName.empty()) files.push_back(dialog->FileName);
  }
  dialog->setMultiSelect(false);
  dialog->setAcceptCaption("&Open");
  dialog->setCaption("Open Waveform");
  // Missing and corrupt files are warned about and skipped; the rest are added in the dialog's
  // order.
  for (const std::string& file : files) {
    if (!fileExists(file)) {
      warning("File " + file + " not found - file may have been moved or deleted");
      continue;
    }
    const Checked checked = check(file);
    if (checked.result == 2) {
      warning("File " + file + " corrupted!\r\n");
      continue;
    }
    // A format we do not open goes in too; it is refused when its turn comes.
    addEntry(file, checked.format->dataSize);
    // Runs once per added file; after the first call it has no further effect.
    EnableBatchListControls();
  }
}

void TBatchTrans::WMDropFiles(const QMimeData& data) {
  if (running_) return;
  // Only the first dropped file counts.
  const QList<QUrl> urls = data.urls();
  // Non-local URLs are skipped; the first local file is taken.
  const auto first = std::find_if(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
  if (first == urls.end()) return;
  const std::string file = local(first->toLocalFile());
  if (!fileExists(file)) {
    analysis::showFileNotFound();
    return;
  }
  const Checked checked = check(file);
  // Stricter than Add: a result of 1 is refused here as well.
  if (checked.result != 0) {
    analysis::showCheckFailure(checked.result, analysis::CheckMessages::Open);
    return;
  }
  addEntry(file, checked.format->dataSize);
  EnableBatchListControls();
}

// Walks backwards so the indices still to visit stay valid after each take; delete frees the
// removed item.
void TBatchTrans::Button2Click() {
  const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
  if (selected.isEmpty()) return;
  for (int i = ListView1->topLevelItemCount() - 1; i >= 0; --i)
    if (ListView1->topLevelItem(i)->isSelected()) delete ListView1->takeTopLevelItem(i);
  if (ListView1->topLevelItemCount() == 0) DisableBatchListControls();
}

void TBatchTrans::Button6Click() {
  ListView1->clear();
  DisableBatchListControls();
}

// Takes every entry out, sorts them by path with case-sensitive locale collation, and puts them
// back; stable_sort keeps equal paths in their previous order.
void TBatchTrans::Button11Click() {
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseSensitive);
  std::vector<QTreeWidgetItem*> entries;
  while (ListView1->topLevelItemCount() > 0) entries.push_back(ListView1->takeTopLevelItem(0));
  std::stable_sort(entries.begin(), entries.end(), [&](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
    return collator.compare(a->text(kPathColumn), b->text(kPathColumn)) < 0;
  });
  for (QTreeWidgetItem* entry : entries) ListView1->addTopLevelItem(entry);
}

// Only a drag that began in this list counts as a reorder.
bool TBatchTrans::ListView1DragOver(const QObject* source) const { return source == ListView1; }

// Swaps all five texts of the dragged and target entries, so the two trade places rather than one
// moving: dragging entry 1 onto entry 4 in 1,2,3,4 gives 4,2,3,1.
void TBatchTrans::ListView1DragDrop(const QObject* source, QTreeWidgetItem* target) {
  if (!ListView1DragOver(source) || !target) return;
  QTreeWidgetItem* dragged = ListView1->currentItem();
  if (!dragged || dragged == target) return;
  for (int column = 0; column < kEntryColumns; ++column) {
    const QString text = dragged->text(column);
    dragged->setText(column, target->text(column));
    target->setText(column, text);
  }
}

// askSaveChanges may ask about the editor's document first; the weak pointer lets the later
// callback skip a window that has been destroyed, and cancelling does nothing.
void TBatchTrans::ListView1DblClick() {
  if (running_) return;
  const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
  if (selected.isEmpty()) return;
  const std::string path = pathOf(selected.front());
  std::weak_ptr<bool> alive = alive_;
  analysis::askSaveChanges(
      [this, alive, path] {
        if (!alive.expired()) openInEditor(path);
      },
      [] {});
}

// The file is checked again, since it may have changed since it was listed; after loading, the
// load dialog starts in its folder and the window closes.
void TBatchTrans::openInEditor(const std::string& path) {
  if (!fileExists(path)) {
    analysis::showFileNotFound();
    return;
  }
  const int result = analysis::CheckWaveFile(path);
  if (result != 0) {
    analysis::showCheckFailure(result, analysis::CheckMessages::Open);
    return;
  }
  main_.LoadFile(qt(path));
  if (analysis::LoadDialog* dialog = analysis::loadDialog())
    dialog->InitialDir = exporting::folderOf(path);
  accept();
}

// ---- Play, mapping, profiles and help ----

void TBatchTrans::Button8Click() {
  // The same button stops a preview that is playing.
  if (playCaption() != "Play") {
    stopPreview();
    return;
  }
  const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
  if (selected.isEmpty()) return;
  const std::string path = pathOf(selected.front());
  // Stops the editor's playback before the check.
  main_.Button24Click();
  if (analysis::CheckWaveFile(path) != 0) return;
  editor::Player& player = main_.player();
  // Closed so the player opens again with the preview file's format.
  player.Close();
  setPlayCaption("Stop");
  // Nothing plays when the preview cannot start: the button must not offer Stop.
  if (player.PlayFile(path) != 0) setPlayCaption("Play");
}

// While the keymap settings show modally from here, Form6's CheckBox3 and CheckBox4 are disabled,
// then enabled again afterwards.
void TBatchTrans::Button5Click() {
  LaterWindows* later = main_.laterWindows();
  TForm6* form = later ? later->Form6.get() : nullptr;
  if (form) {
    form->CheckBox3->setEnabled(false);
    form->CheckBox4->setEnabled(false);
  }
  exporting::keymapSettings().showModal();
  if (form) {
    form->CheckBox3->setEnabled(true);
    form->CheckBox4->setEnabled(true);
  }
}

// After the profile manager closes, the profile list is refilled, so added or renamed profiles
// appear.
void TBatchTrans::Button9Click() {
  LaterWindows* later = main_.laterWindows();
  if (!later || !later->preform) return;
  LaterWindows::showModal(later->preform.get());
  later->preform->FillProfileList(ComboBox1);
}

void TBatchTrans::Button10Click() { platform::help().showTopic(kBatchHelpContext); }

// ---- The batch ----

int32_t TBatchTrans::firstNumber() const { return Edit1->value() + CurrentProfile.SampleOffset; }

// Each wait gets a new non-zero token, kept in awaited_; only a callback carrying that token may
// take the next step.
uint64_t TBatchTrans::awaitEnd() {
  awaited_ = ++lastToken_;
  return awaited_;
}

// The step runs later from the main loop, never inside the driver's call. It runs only if the
// window still exists and the token is still awaited, then clears awaited_ so a second end with
// the same token is dropped: if Next and Failed both carry token 7, the first sets awaited_ to 0
// and the other sees 0 != 7 and returns.
transfer::TransferProc TBatchTrans::onEnd(uint64_t token, void (TBatchTrans::*step)()) {
  std::weak_ptr<bool> alive = alive_;
  return [this, alive, step, token] {
    platform::mainloop::post([this, alive, step, token] {
      if (alive.expired() || awaited_ != token) return;
      awaited_ = 0;
      (this->*step)();
    });
  };
}

// Checks that the profile is ready and that firstNumber plus the file count fits, sets smoothing,
// and clears any old abort before Identify; BatchStart runs when Identify ends.
void TBatchTrans::Button4Click() {
  if (playCaption() == "Stop") stopPreview();
  if (!profiles_->ready()) return;
  if (!profiles_->numbersFit(firstNumber(), fileCount())) return;
  // Smoothing as the keymap settings hold it for the batch, not the editor's box.
  const exporting::KeymapSnapshot keymap = exporting::keymapSettings().current();
  LaterWindows* later = main_.laterWindows();
  const TForm6* form = later ? later->Form6.get() : nullptr;
  analysis::WaveSmoother.SmoothPercent = uint8_t(keymap.level);
  // Smoothing is on only if Form6 exists and its BatchSmooth is set.
  analysis::WaveSmoother.SmoothEnabled = form && form->BatchSmooth ? 1 : 0;
  ActiveDriver->ClearAbort();
  try {
    ActiveDriver->Identify(onEnd(awaitEnd(), &TBatchTrans::BatchStart));
  } catch (const std::exception& error) {
    // Drops the token, so a late end from the failed Identify does nothing.
    awaited_ = 0;
    platform::messageBox(platform::BoxIcon::Error, driverErrorText(error));
  }
}

void TBatchTrans::BatchStart() {
  SentSampleNames.clear();
  ListView1->clearSelection();
  TransferAborted = false;
  // The settings are fixed once for the whole batch; the controls are disabled until it ends.
  settings_ = {Edit1->value(), CurrentProfile.SampleOffset, CurrentProfile.SamplerType,
               CheckBox2->isChecked() && CheckBox2->isEnabled(),
               exporting::keymapSettings().current()};
  // One below the first number, and BatchIndex 0, because BatchSendNext increments both before
  // each file.
  TransferSampleNumber = batchNumber(1, settings_) - 1;
  BatchIndex = 0;
  running_ = true;
  doc::Busy = true;
  DisableBatchControls();
  Button7->setEnabled(true);
  Button1->setEnabled(false);
  BatchSendNext();
}

// BatchIndex is 1-based; once it passes the file count, or after an abort, finishBatch follows
// instead of another send.
void TBatchTrans::BatchSendNext() {
  ++BatchIndex;
  if (TransferAborted || BatchIndex > fileCount()) {
    finishBatch();
    return;
  }
  ++TransferSampleNumber;
  // The previous file is released before the next one is opened.
  closeBatchFile();
  QTreeWidgetItem* entry = ListView1->topLevelItem(BatchIndex - 1);
  const std::string path = pathOf(entry);
  // A missing file ends the whole batch through BatchEnd, which also clears the list.
  if (!fileExists(path)) {
    warning(analysis::kFileNotFound);
    BatchEnd();
    return;
  }
  const Checked checked = check(path);
  if (checked.result != 0) {
    // Another format would go out as 16-bit noise.
    warning(checked.result == 1 ? analysis::kUnrecognisedType : kWaveFileCorrupted);
    BatchEnd();
    return;
  }
  // The driver reads this stream in place of the editor's data.
  batchFile_ = playback::PreviewFile::open(path);
  if (!batchFile_) {
    warning(analysis::kFileNotFound);
    BatchEnd();
    return;
  }
  ActiveDriver->SetAltStream(batchFile_.get());
  if (LaterWindows* later = main_.laterWindows(); later && later->SMDIForm) {
    later->SMDIForm->BatchFile = true;
    later->SMDIForm->BatchFileName = exporting::fileNamePart(path);
  }
  // Selecting and scrolling to the current entry shows the progress.
  ListView1->clearSelection();
  entry->setSelected(true);
  ListView1->scrollToItem(entry);

  // The name is recorded for the key map that may follow.
  SampleSend send = batchSampleSend(path, *checked.format, BatchIndex, settings_);
  SentSampleNames.push_back(send.Name);
  // One end per file: whichever of the two comes first.
  const uint64_t token = awaitEnd();
  send.Next = onEnd(token, &TBatchTrans::BatchSendNext);
  send.Failed = onEnd(token, &TBatchTrans::fileFailed);
  try {
    ActiveDriver->SendSample(send);
  } catch (const std::exception& error) {
    driverThrew(error);
  }
}

// If batchNumber(1, settings_) is 6 and TransferSampleNumber ended at 8, sent is 3; after an
// abort, it counts up to the last number that was incremented.
void TBatchTrans::finishBatch() {
  closeBatchFile();
  wrapSampleNameLetter();
  const int32_t sent = TransferSampleNumber - batchNumber(1, settings_) + 1;
  // Without a planned mapping the batch ends silently, with no completion message.
  const std::optional<PlannedMapping> mapping = batchMapping(settings_, sent);
  if (!mapping) {
    BatchEnd();
    return;
  }
  // No key map over a batch the user stopped; its end still says so.
  if (TransferAborted) {
    BatchMappingDone();
    return;
  }
  // For sampler types that map by name, the driver is given the names sent in this batch.
  if (batchMapTakesNames(settings_.samplerType)) ActiveDriver->SetNameSource(&SentSampleNames);
  try {
    ActiveDriver->SendKeymap(mapping->bankName, mapping->sampleName, mapping->baseNote,
                             mapping->interval, mapping->whiteKeysOnly, mapping->count,
                             mapping->firstNumber, onEnd(awaitEnd(), &TBatchTrans::BatchMappingDone));
  } catch (const std::exception& error) {
    driverThrew(error);
  }
}

// Reports the outcome, then raises the first letter of SampleNameLetter so the next batch gets
// other names; an empty letter starts as 'a' and so becomes 'b'.
void TBatchTrans::BatchMappingDone() {
  platform::messageBox(platform::BoxIcon::Information,
                       TransferAborted ? kTransferAborted : kBatchTransferComplete);
  std::string& letter = SampleNameLetter;
  if (letter.empty()) letter.assign(1, 'a');
  letter[0] = char(letter[0] + 1);
  BatchEnd();
}

// Clears the list, so a batch that ends, even early for a missing file, leaves nothing to send
// again.
void TBatchTrans::BatchEnd() {
  awaited_ = 0;
  TransferAborted = false;
  status(kInactive);
  ListView1->clear();
  closeBatchFile();
  doc::Busy = false;
  running_ = false;
  ++batchesEnded_;
  EnableBatchControls();
}

void TBatchTrans::fileFailed() {
  // After this window's Abort, the driver's Failed is the end of the batch.
  if (TransferAborted) {
    BatchSendNext();
    return;
  }
  BatchFailed();
}

// Unlike BatchEnd, keeps the list and shows no message.
void TBatchTrans::BatchFailed() {
  awaited_ = 0;
  closeBatchFile();
  TransferAborted = false;
  doc::Busy = false;
  running_ = false;
  ++batchesEnded_;
  status(kInactive);
  EnableBatchControls();
}

void TBatchTrans::driverThrew(const std::exception& error) {
  platform::messageBox(platform::BoxIcon::Error, driverErrorText(error));
  // Whatever the driver began must not end the batch a second time.
  awaited_ = 0;
  // Abort happens after the token is cleared, so any end it causes is dropped.
  if (ActiveDriver) ActiveDriver->Abort();
  BatchFailed();
}

// The stream is detached from the driver before the file is released, so the driver never holds
// the freed stream.
void TBatchTrans::closeBatchFile() {
  if (!batchFile_) return;
  if (ActiveDriver) ActiveDriver->SetAltStream(nullptr);
  batchFile_.reset();
  if (LaterWindows* later = main_.laterWindows(); later && later->SMDIForm)
    later->SMDIForm->BatchFile = false;
}

// Abort is the only control left enabled during a batch.
void TBatchTrans::DisableBatchControls() {
  for (QWidget* control : std::initializer_list<QWidget*>{
           ComboBox1, Button6, Button8, Button5, CheckBox2, Button1, Edit1, Button11, Button3,
           Button2, Button4, Button9, ListView1})
    control->setEnabled(false);
  Button7->setEnabled(true);
}

// The list buttons follow whether entries remain, and CheckSDS disables mapping again for a
// GenericMidiSds profile.
void TBatchTrans::EnableBatchControls() {
  for (QWidget* control : std::initializer_list<QWidget*>{ComboBox1, ListView1, Button5, CheckBox2,
                                                          Button1, Edit1, Button3, Button9})
    control->setEnabled(true);
  Button7->setEnabled(false);
  setListButtonsEnabled(ListView1->topLevelItemCount() > 0);
  CheckSDS();
}

// Only requests the stop: the batch ends when the driver reports the file in flight as ended,
// through Next or Failed, and BatchSendNext sees TransferAborted.
void TBatchTrans::Button7Click() {
  TransferAborted = true;
  if (ActiveDriver) ActiveDriver->Abort();
  status(kInactive);
  // The controls come back when the driver has ended the file in flight.
  Button7->setEnabled(false);
}
