#include "analysis/forms/EasyOpenDialog.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>

#include "editor/Folders.h"
#include "editor/Player.h"
#include "editor/Settings.h"

namespace {

QString qt(const std::string& text) { return QFile::decodeName(text.c_str()); }
std::string local(const QString& text) { return QFile::encodeName(text).toStdString(); }

std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// What the selection previews: a WAV or AIFF name that is not a pattern.
bool previewable(const std::string& name) {
  const std::string lower = lowerCase(name);
  return (endsWith(lower, ".wav") || endsWith(lower, ".aif")) &&
         name.find('*') == std::string::npos;
}

std::string folderOf(const std::string& path) {
  return local(QFileInfo(qt(path)).absolutePath());
}

}  // namespace

TOdForm::TOdForm(editor::Player& player, std::function<void()> stopPlayback, QWidget* parent)
    : QDialog(parent), player_(player), stopPlayback_(std::move(stopPlayback)) {
  setObjectName("OdForm");
  setWindowTitle("Open Waveform");
  setWindowFlags(Qt::Tool);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  Panel1 = new QFrame(this);
  Panel1->setObjectName("Panel1");
  Panel1->setFrameShape(QFrame::StyledPanel);
  auto* panel = new QGridLayout(Panel1);
  Label1 = new QLabel("Format:", Panel1);
  Label2 = new QLabel("Size:", Panel1);
  Label3 = new QLabel(Panel1);
  Label4 = new QLabel(Panel1);
  panel->addWidget(Label1, 0, 0);
  panel->addWidget(Label3, 0, 1);
  panel->addWidget(Label2, 1, 0);
  panel->addWidget(Label4, 1, 1);
  panel->setColumnStretch(1, 1);
  Chek = new QCheckBox("Auto Play", this);
  Chek->setObjectName("Chek");
  Chek->setChecked(editor::settings.AutoPlay);
  Button1 = new QPushButton("Play", this);
  Button1->setObjectName("Button1");
  auto* preview = new QHBoxLayout;
  preview->setContentsMargins(6, 0, 6, 6);
  preview->addWidget(Panel1, 1);
  preview->addWidget(Chek);
  preview->addWidget(Button1);
  layout->addLayout(preview);
  layout->insertWidget(0, new QWidget(this), 1);  // where the dialog goes
  resize(419, 289);

  connect(Button1, &QPushButton::clicked, this, &TOdForm::Button1Click);
  // FormCreate: the folder the last run left.
  InitialDir = editor::settings.OpenFolder;
  if (!analysis::loadDialog()) {
    analysis::installLoadDialog(this);
    installedAsDialog_ = true;
  }
  playback::installPreviewWindow(playback::PreviewSlot::OpenDialog, this);
}

TOdForm::~TOdForm() {
  playback::installPreviewWindow(playback::PreviewSlot::OpenDialog, nullptr);
  if (installedAsDialog_ && analysis::loadDialog() == this) analysis::installLoadDialog(nullptr);
}

// Made at the first use: a file dialog watches its folder, which a start-up need not pay.
void TOdForm::buildOpenDialog() {
  if (OpenDialog) return;
  OpenDialog = new QFileDialog(this);
  OpenDialog->setObjectName("OpenDialog");
  OpenDialog->setWindowFlags(Qt::Widget);
  OpenDialog->setOption(QFileDialog::DontUseNativeDialog);
  OpenDialog->setOption(QFileDialog::ReadOnly);
  OpenDialog->setFileMode(QFileDialog::ExistingFile);
  OpenDialog->setDefaultSuffix("wav");
  OpenDialog->setLabelText(QFileDialog::Accept, "&Open");
  OpenDialog->setLabelText(QFileDialog::Reject, "Cancel");
  // "*" rather than "*.*", which would hide names without a dot.
  const QStringList filters{"AIFF (Apple) (*.aif)", "Wave (Microsoft) (*.wav)", "All files (*)"};
  OpenDialog->setNameFilters(filters);
  OpenDialog->selectNameFilter(filters.at(1));
  auto* layout = static_cast<QVBoxLayout*>(this->layout());
  QLayoutItem* slot = layout->takeAt(0);
  delete slot->widget();
  delete slot;
  layout->insertWidget(0, OpenDialog, 1);

  giveTheListRoom();

  connect(OpenDialog, &QFileDialog::currentChanged, this,
          [this](const QString& path) { OpenDialogSelectionChange(local(path)); });
  if (auto* box = OpenDialog->findChild<QLineEdit*>("fileNameEdit"))
    connect(box, &QLineEdit::textEdited, this,
            [this](const QString& text) { OpenDialogSelectionChange(typedName(text)); });
  connect(OpenDialog, &QFileDialog::fileSelected, this,
          [this](const QString& path) { OpenDialogFileOK(local(path)); });
  // The embedded dialog hides itself when it finishes; the window ends with it.
  connect(OpenDialog, &QFileDialog::finished, this, &QDialog::done);
}

// A file list's room: a dozen rows of the details view, with every column whole; the
// window grows to it and can be made larger. The dialog's own Size width is made for
// "128.88 GB" and cuts "172.31 KiB", so that column's room is counted for the longer.
void TOdForm::giveTheListRoom() {
  auto* view = OpenDialog->findChild<QTreeView*>("treeView");
  if (!view) return;
  constexpr int kSizeColumn = 1;
  constexpr int kRows = 12;
  QHeaderView* header = view->header();
  const QFontMetrics metrics(view->font());
  const QStyle* style = view->style();
  const int scrollBar = style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
  const int frame = 2 * view->frameWidth();
  int width = metrics.horizontalAdvance("1023.99 KiB") + 2 * metrics.averageCharWidth();
  for (int section = 0; section < header->count(); ++section)
    if (section != kSizeColumn && !header->isSectionHidden(section))
      width += header->sectionSize(section);
  const int row = std::max(metrics.height(),
                           style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view)) + 4;
  view->setMinimumSize(width + scrollBar + frame,
                       header->sizeHint().height() + kRows * row + scrollBar + frame);
  // The dialog's own widths cut "WAV audio" and the dates whatever room the view has:
  // every column after the name fits its contents, and the name takes what is left.
  header->setStretchLastSection(false);
  header->setSectionResizeMode(0, QHeaderView::Stretch);
  for (int section = 1; section < header->count(); ++section)
    header->setSectionResizeMode(section, QHeaderView::ResizeToContents);
}

bool TOdForm::execute() {
  buildOpenDialog();
  OpenDialog->setDirectory(qt(editor::existingFolder(InitialDir)));
  FormShow();
  // Revert leaves a name in the dialog; it starts on that one.
  if (!FileName.empty() && FileName.find('*') == std::string::npos)
    OpenDialog->selectFile(QFileInfo(qt(FileName)).fileName());
  OpenDialog->show();
  OpenDialogShow();
  const int result = exec();
  OpenDialogClose();
  const QStringList chosen = OpenDialog->selectedFiles();
  if (result != QDialog::Accepted || chosen.isEmpty()) return false;
  FileNames.clear();
  for (const QString& file : chosen) FileNames.push_back(local(file));
  FileName = FileNames.front();
  return true;
}

void TOdForm::setMultiSelect(bool on) {
  buildOpenDialog();
  OpenDialog->setFileMode(on ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
}

void TOdForm::setAcceptCaption(const std::string& caption) {
  buildOpenDialog();
  OpenDialog->setLabelText(QFileDialog::Accept, QString::fromStdString(caption));
}

void TOdForm::setCaption(const std::string& caption) {
  setWindowTitle(QString::fromStdString(caption));
}

void TOdForm::startUpOpen(bool hasFileArgument, std::function<void()> openFile) {
  if (!editor::settings.OpenDialogAtStart || hasFileArgument) return;
  // Posted: a modal dialog inside the windows' construction would re-enter Qt; and with
  // this window as the context, a posted open dies with it.
  QTimer::singleShot(0, this, std::move(openFile));
}

std::string TOdForm::playCaption() const { return Button1->text().toStdString(); }

void TOdForm::setPlayCaption(const std::string& caption) {
  Button1->setText(QString::fromStdString(caption));
}

void TOdForm::showEvent(QShowEvent* event) {
  // The check's labels are this window's only while it shows.
  observation_ = analysis::addWaveCheckObserver([this](const analysis::WaveCheckReport& report) {
    Label3->setText(QString::fromStdString(report.formatLabel));
    Label4->setText(QString::fromStdString(report.sizeLabel));
  });
  QDialog::showEvent(event);
}

void TOdForm::hideEvent(QHideEvent* event) {
  observation_ = analysis::WaveCheckObservation();
  editor::settings.AutoPlay = Chek->isChecked();
  QDialog::hideEvent(event);
}

void TOdForm::FormShow() {
  if (!OpenDialog) return;
  if (auto* box = OpenDialog->findChild<QLineEdit*>("fileNameEdit")) box->clear();
}

void TOdForm::OpenDialogShow() {
  LastSelected.clear();
  selected_.clear();
  // A preview opens the device with the file's own format.
  if (player_.isOpen()) {
    stopPlayback_();
    player_.Close();
  }
}

void TOdForm::OpenDialogSelectionChange(const std::string& name) {
  selected_ = name;
  emptyLabels();
  if (name == LastSelected || !previewable(name)) {
    stopPlayback_();
    setPlayCaption("Play");
    return;
  }
  LastSelected = name;
  stopPlayback_();
  const int check = analysis::CheckWaveFile(name);
  if (check == 0 && Chek->isChecked() &&
      (!OpenDialog || OpenDialog->selectedFiles().size() <= 1))
    startPreview(name);
  else
    setPlayCaption("Play");
}

void TOdForm::Button1Click() {
  const std::string lower = lowerCase(selected_);
  if (playCaption() == "Play" && endsWith(lower, ".wav") &&
      lower.find('*') == std::string::npos && Chek->isChecked()) {
    setPlayCaption("Stop");
    stopPlayback_();
    emptyLabels();
    if (analysis::CheckWaveFile(selected_) == 0)
      startPreview(selected_);
    else
      setPlayCaption("Play");
    return;
  }
  setPlayCaption("Play");
  stopPlayback_();
}

void TOdForm::OpenDialogClose() {
  if (OpenDialog) setMultiSelect(false);
  player_.Stop();
  player_.Close();
  setPlayCaption("Play");
}

void TOdForm::OpenDialogFileOK(const std::string& chosen) {
  InitialDir = folderOf(chosen);
}

void TOdForm::emptyLabels() {
  Label3->clear();
  Label4->clear();
}

void TOdForm::startPreview(const std::string& name) {
  player_.Close();
  setPlayCaption("Stop");
  // Nothing plays when the preview cannot start: the button must not offer Stop.
  if (player_.PlayFile(name) != 0) setPlayCaption("Play");
}

std::string TOdForm::typedName(const QString& text) const {
  if (QDir::isAbsolutePath(text) || !OpenDialog) return local(text);
  return local(OpenDialog->directory().absoluteFilePath(text));
}
