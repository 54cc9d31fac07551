#include "export/forms/savedform.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QStringList>
#include <QVBoxLayout>

namespace {
QString qt(const std::string& text) { return QString::fromStdString(text); }
}  // namespace

TSaveForm::TSaveForm(QWidget* parent) : QDialog(parent) {
  setObjectName("SaveForm");
  setWindowTitle("Save File As");
  setWindowFlags(Qt::Tool);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (!saving::saveDialogService()) saving::installSaveDialogService(this);
}

TSaveForm::~TSaveForm() {
  if (saving::saveDialogService() == this) saving::installSaveDialogService(nullptr);
}

bool TSaveForm::execute(saving::SaveDialogState& dialog) {
  showDialog(dialog);
  // Asked from a window that stays on top (the sampler transfer's template), the dialog
  // must stand above it, not behind it.
  const QWidget* asking = QApplication::activeModalWidget();
  setWindowFlag(Qt::WindowStaysOnTopHint,
                asking && asking != this && asking->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  if (exec() != QDialog::Accepted || chosen_.isEmpty()) return false;
  dialog.FileName = QFile::encodeName(chosen_).toStdString();
  dialog.FilterIndex = chosenIndex_;
  return true;
}

void TSaveForm::showDialog(saving::SaveDialogState& dialog) {
  chosen_.clear();
  chosenIndex_ = 0;
  ActiveDialog = &dialog;
  buildEmbedded(dialog);
  runShowHandler(dialog);
}

QLineEdit* TSaveForm::nameBox() const {
  return embedded_ ? embedded_->findChild<QLineEdit*>("fileNameEdit") : nullptr;
}

void TSaveForm::buildEmbedded(const saving::SaveDialogState& dialog) {
  const saving::SaveDialogDefinition& definition = dialog.definition();
  // A fresh dialog each time, so nothing of the last show's typing or folder lingers.
  delete embedded_;
  embedded_ = new QFileDialog(this);
  embedded_->setWindowFlags(Qt::Widget);
  embedded_->setOption(QFileDialog::DontUseNativeDialog);
  embedded_->setAcceptMode(QFileDialog::AcceptSave);
  embedded_->setFileMode(QFileDialog::AnyFile);
  embedded_->setOption(QFileDialog::DontConfirmOverwrite, false);
  embedded_->setWindowTitle(qt(definition.title));
  embedded_->setLabelText(QFileDialog::Accept, qt(definition.acceptLabel));
  embedded_->setLabelText(QFileDialog::Reject, "Cancel");
  QStringList filters;
  for (const saving::NameFilter& filter : definition.filters) filters << qt(filter.text);
  embedded_->setNameFilters(filters);
  if (dialog.FilterIndex >= 1 && dialog.FilterIndex <= filters.size())
    embedded_->selectNameFilter(filters.at(dialog.FilterIndex - 1));
  embedded_->setDefaultSuffix(qt(definition.defaultExt));
  embedded_->setDirectory(QFile::decodeName(dialog.firstFolder().c_str()));
  if (QLineEdit* box = nameBox()) box->setText(QFile::decodeName(dialog.FileName.c_str()));
  layout()->addWidget(embedded_);
  embedded_->show();

  connect(embedded_, &QFileDialog::filterSelected, this, &TSaveForm::SaveDialogSelectionChange);
  connect(embedded_, &QFileDialog::filterSelected, this, &TSaveForm::followFilterSuffix);
  // Queued: the view reports the new current file before the name box shows it.
  connect(embedded_, &QFileDialog::currentChanged, this, &TSaveForm::SaveDialogSelectionChange,
          Qt::QueuedConnection);
  connect(embedded_, &QFileDialog::fileSelected, this, [this](const QString& path) {
    chosen_ = path;
    chosenIndex_ = currentFilterIndex();
  });
  connect(embedded_, &QFileDialog::finished, this, &QDialog::done);
}

void TSaveForm::runShowHandler(const saving::SaveDialogState& dialog) {
  const std::string& name = dialog.definition().name;
  if (name == "SaveMidDialog") return SaveMidDialogShow();
  if (name == "SaveFontDialog") return SaveFontDialogShow();
  if (name == "SaveTrackDialog") return SaveTrackDialogShow();
  SaveDialogShow();
}

// Each dialog's show handler: its filter extensions, its name in step with its filter
// (not for the track dialog) and the caption of the window that hosts it.
void TSaveForm::SaveDialogShow() { showActive(); }
void TSaveForm::SaveMidDialogShow() { showActive(); }
void TSaveForm::SaveFontDialogShow() { showActive(); }
void TSaveForm::SaveTrackDialogShow() { showActive(); }

void TSaveForm::showActive() {
  if (!ActiveDialog) return;
  const saving::SaveDialogDefinition& definition = ActiveDialog->definition();
  FilterExt = saving::filterExtensions(definition);
  if (definition.keepsExtension) SaveDialogSelectionChange();
  setWindowTitle(qt(definition.hostCaption));
}

void TSaveForm::SaveDialogSelectionChange() {
  QLineEdit* box = nameBox();
  if (!box) return;
  const std::string typed = QFile::encodeName(box->text()).toStdString();
  const std::string inStep = saving::nameInStep(FilterExt, typed, currentFilterIndex());
  if (inStep != typed) box->setText(QFile::decodeName(inStep.c_str()));
}

// A name typed after the last filter change gets the chosen filter's extension, not
// the one the dialog started with.
void TSaveForm::followFilterSuffix() {
  const std::string extension = saving::extensionAt(FilterExt, currentFilterIndex());
  if (extension.size() > 1) embedded_->setDefaultSuffix(qt(extension.substr(1)));
}

int TSaveForm::currentFilterIndex() const {
  if (!embedded_) return 0;
  return int(embedded_->nameFilters().indexOf(embedded_->selectedNameFilter())) + 1;
}
