/*
 * Runs the request window, which holds a five-column sample list with Cancel and Receive. Each
 * programmatic show starts an exchange: Identify, then ListSamples into the list. Every completion
 * is checked against exchange_ and phase_, so one left over from an earlier opening is ignored. OK
 * needs a selected, numbered entry and an ended listing; FormClose then starts the transfer
 * window's receive with that number. Cancel aborts the driver, and a listing still running winds
 * down with the transfer controls off until its Done.
 */
#include "transfer/forms/SMIDIrec.h"

#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include <exception>
#include <initializer_list>
#include <iterator>

#include "analysis/Document.h"
#include "analysis/DocumentHost.h"
#include "platform/Dialogs.h"
#include "transfer/SMIDIDriver.h"
#include "transfer/SamplerProfile.h"
#include "transfer/forms/backscsi.h"

namespace {

// Column widths in pixels, matched to the captions by index; build also sums them to get the
// list's minimum width.
constexpr int kColumnWidths[] = {27, 241, 70, 40, 46};
const char* const kColumnCaptions[] = {"#", "Name", "Size", "Bits", "Type"};
// Size, Bits and Type are centred.
constexpr int kFirstCentredColumn = 2;

void status(const std::string& text) { analysis::documentHost().setStatusText(1, text); }

// Key preview: Delete released over any control of the window reaches FormKeyUp, and a
// double-click anywhere in the list reaches ListView1DblClick.
class RequestKeys final : public QObject {
 public:
  explicit RequestKeys(TSReqForm& form) : QObject(&form), form_(form) {}

 protected:
  // Mouse events land on the viewport, not the tree widget, so the double-click is caught there
  // and consumed. Auto-repeated releases pass on, so holding Delete removes one row only.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonDblClick && watched == form_.ListView1->viewport()) {
      form_.ListView1DblClick();
      return true;
    }
    if (event->type() != QEvent::KeyRelease) return QObject::eventFilter(watched, event);
    const auto& key = *static_cast<QKeyEvent*>(event);
    if (key.key() != Qt::Key_Delete || key.isAutoRepeat()) return QObject::eventFilter(watched, event);
    form_.FormKeyUp(key.key());
    return true;
  }

 private:
  TSReqForm& form_;
};

}  // namespace

// ---- The list ----

SampleListView::SampleListView(QWidget* parent) : QTreeWidget(parent) {
  setObjectName("ListView1");
  // The column count comes from the widths, so the captions array must have at least as many
  // entries.
  setColumnCount(int(std::size(kColumnWidths)));
  QStringList captions;
  for (const char* caption : kColumnCaptions) captions << caption;
  setHeaderLabels(captions);
  for (int c = 0; c < columnCount(); ++c) {
    setColumnWidth(c, kColumnWidths[c]);
    if (c >= kFirstCentredColumn) headerItem()->setTextAlignment(c, Qt::AlignCenter);
  }
  // Without stretching, the last column keeps its given width instead of filling the rest.
  header()->setStretchLastSection(false);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setAllColumnsShowFocus(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
}

int SampleListView::rowCount() const { return topLevelItemCount(); }

void SampleListView::addRow(const std::vector<std::string>& cells) {
  auto* item = new QTreeWidgetItem(this);
  // Cells beyond the column count are ignored, and missing cells leave their columns blank.
  for (int c = 0; c < columnCount() && size_t(c) < cells.size(); ++c) {
    item->setText(c, QString::fromStdString(cells[size_t(c)]));
    if (c >= kFirstCentredColumn) item->setTextAlignment(c, Qt::AlignCenter);
  }
}

// ---- The window ----

TSReqForm::TSReqForm() { build(); }

TSReqForm::~TSReqForm() {
  // The driver keeps the list until its Done: a listing still running stops first.
  if (driver_ && (phase_ == Phase::Listing || phase_ == Phase::WindingDown)) driver_->Abort();
}

void TSReqForm::build() {
  setObjectName("SReqForm");
  setWindowTitle("Request sample");
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(this);

  GroupBox2 = new QGroupBox("Available samples:", this);
  GroupBox2->setObjectName("GroupBox2");
  auto* listBox = new QVBoxLayout(GroupBox2);
  ListView1 = new SampleListView(GroupBox2);
  // The frame counts on both sides, so all five columns fit without a horizontal scroll bar.
  int listWidth = 2 * ListView1->frameWidth();
  for (const int width : kColumnWidths) listWidth += width;
  ListView1->setMinimumWidth(listWidth);
  listBox->addWidget(ListView1);
  layout->addWidget(GroupBox2);

  auto* buttons = new QHBoxLayout;
  Button1 = new QPushButton("Cancel", this);
  Button1->setObjectName("Button1");
  // Enter therefore reaches Receive, which stays disabled until a listing ends with rows.
  Button1->setAutoDefault(false);
  Button2 = new QPushButton("Receive", this);
  Button2->setObjectName("Button2");
  Button2->setDefault(true);
  Button2->setEnabled(false);
  buttons->addStretch(1);
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  layout->addLayout(buttons);

  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  // Receive shares the double-click path, so both go through the same readiness and phase checks.
  connect(Button2, &QPushButton::clicked, this, [this] { ListView1DblClick(); });
  auto* keys = new RequestKeys(*this);
  // Watching the window, the list, its viewport and both buttons lets a Delete released with any
  // of them focused reach FormKeyUp.
  for (QObject* watched : std::initializer_list<QObject*>{this, ListView1, ListView1->viewport(),
                                                          Button1, Button2})
    watched->installEventFilter(keys);

  adjustSize();
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void TSReqForm::openFrom(TSMDIForm& transfer) {
  // A second List Samples while the window shows does nothing, so a running exchange is never
  // restarted.
  if (isVisible()) return;
  transfer_ = &transfer;
  Button2->setEnabled(false);
  ListView1->clear();
  transfer.hide();
  // Modality is set before show, not through exec, so no nested event loop runs.
  setWindowModality(Qt::ApplicationModal);
  show();
}

// ---- Show, hide and close ----

void TSReqForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Window-system shows, such as a restore, are spontaneous; only a show from code starts an
  // exchange.
  if (!event->spontaneous()) FormShow();
}

void TSReqForm::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  if (!event->spontaneous()) FormHide();
}

void TSReqForm::FormShow() {
  // The new count makes every completion of an earlier opening late.
  ++exchange_;
  driver_ = transfer::ActiveDriver;
  // Without a transfer window or active driver no listing runs: the list stays empty and Receive
  // stays off.
  if (!transfer_ || !driver_) {
    phase_ = Phase::Listed;
    return;
  }
  phase_ = Phase::Identifying;
  // The QPointer lets a completion detect a window destroyed before the driver calls back, and the
  // copied exchange ties it to this opening.
  const QPointer<TSReqForm> self(this);
  const uint64_t exchange = exchange_;
  try {
    driver_->Identify([self, exchange] {
      if (self) self->identified(exchange);
    });
  } catch (const std::exception&) {
    listingFailed();
  }
}

void TSReqForm::identified(uint64_t exchange) {
  // Late: the window was closed, or opened again, since this Identify was asked.
  if (exchange != exchange_ || phase_ != Phase::Identifying) return;
  // An Identify answered after a Cancel finds the phase Closed and lists nothing.
  phase_ = Phase::Listing;
  const QPointer<TSReqForm> self(this);
  try {
    driver_->ListSamples(
        [self, exchange] {
          if (self) self->listingDone(exchange);
        },
        ListView1);
  } catch (const std::exception&) {
    listingFailed();
  }
}

void TSReqForm::listingDone(uint64_t exchange) {
  if (exchange != exchange_) return;
  // The Done of a cancelled listing ends the wind-down: Busy clears and the controls FormClose
  // turned off come back.
  if (phase_ == Phase::WindingDown) {
    phase_ = Phase::Closed;
    doc::Busy = false;
    if (transfer_) transfer_->EnableTransferControls();
    status("Inactive");
    return;
  }
  if (phase_ != Phase::Listing) return;
  phase_ = Phase::Listed;
  // The table is copied only from a listing that was not cancelled.
  driver_->CopySampleTable(SampleTable);
  Button2->setEnabled(ListView1->rowCount() > 0);
  status("Inactive");
}

// A driver call that threw: the box, and the listing has ended with what it has.
void TSReqForm::listingFailed() {
  phase_ = Phase::Listed;
  platform::messageBox(platform::BoxIcon::Error, transfer::kSamplerCommunicationError);
  Button2->setEnabled(ListView1->rowCount() > 0);
  status("Inactive");
}

bool TSReqForm::selectedNumber(int32_t& number) const {
  const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
  if (selected.isEmpty()) return false;
  bool ok = false;
  // Column 0 holds the entry's number; text that is not a base-10 integer, or is empty, makes ok
  // false.
  number = selected.front()->text(0).toInt(&ok, 10);
  return ok;
}

void TSReqForm::ListView1DblClick() {
  // CheckTransferReady shows its own box; a Receive while identifying or listing is refused
  // without one.
  if (!transfer_ || !transfer_->CheckTransferReady()) return;
  int32_t number = 0;
  if (ListView1->rowCount() == 0 || !selectedNumber(number)) return;
  if (phase_ != Phase::Listed) return;
  accept();
}

void TSReqForm::Button1Click() { reject(); }

void TSReqForm::done(int result) {
  // A close when the window is hidden or was never opened from a transfer window is a plain dialog
  // close.
  if (!isVisible() || !transfer_) {
    QDialog::done(result);
    return;
  }
  // Every close but OK is a Cancel: a listing still running stops.
  if (result != Accepted) {
    if (driver_) driver_->Abort();
    // An Identify still pending needs no wind-down, because its completion sees Closed and stops.
    phase_ = phase_ == Phase::Listing ? Phase::WindingDown : Phase::Closed;
  }
  // Hidden first, so that a receive ending at once finds the transfer window shown.
  QDialog::done(result);
  FormClose(result);
}

void TSReqForm::FormClose(int result) {
  showTransferWindow();
  analysis::documentHost().paintWaveform();
  if (result == Accepted) {
    int32_t number = 0;
    // With no usable selection the transfer window is shown again and nothing is received.
    if (!selectedNumber(number)) return;
    phase_ = Phase::Receiving;
    doc::WaveDirty = true;
    analysis::documentHost().paintWaveform();
    // Busy and disabled controls keep anything else from starting until the receive ends.
    doc::Busy = true;
    transfer_->DisableTransferControls();
    // The entry's own number: the profile's offset is not added.
    transfer_->StartReceive(number);
    return;
  }
  // Other Cancels leave the transfer controls as they are; only a running listing must hold them
  // off.
  if (phase_ != Phase::WindingDown) return;
  // The listing ends through the driver; nothing starts on it meanwhile.
  doc::Busy = true;
  transfer_->DisableTransferControls();
}

void TSReqForm::FormHide() {
  analysis::documentHost().paintWaveform();
  showTransferWindow();
}

void TSReqForm::showTransferWindow() {
  if (!transfer_ || transfer_->isVisible()) return;
  // Its modal loop, if it had one, ended when it hid: it stays modal without one.
  transfer_->setWindowModality(Qt::ApplicationModal);
  transfer_->show();
}

void TSReqForm::FormKeyUp(int key) {
  if (key != Qt::Key_Delete) return;
  const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
  // Single selection means at most one row is removed.
  if (selected.isEmpty()) return;
  // Only the list: the sampler keeps the sample.
  delete selected.front();
}
