#pragma once
// The request-sample window ("Request sample"): lists what a SCSI sampler holds, through
// the active driver, and fetches the chosen sample through the Sampler Transfer window's
// receive. The transfer window opens it from List Samples and hides while it shows.
//
// Whether a receive may start is this window's own state (the listing has ended and no
// receive has started), never the status text a driver may leave at anything. A Cancel
// while the driver still lists aborts and closes at once; the transfer window then keeps
// its transfer controls off until that listing's Done, since the next start's ClearAbort
// would otherwise let the listing run on.

#include <QDialog>
#include <QTreeWidget>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "transfer/SamplerDriver.h"

class QGroupBox;
class QPushButton;
class TSMDIForm;

// The list of samples: a report of five columns with whole-row selection, filled row by
// row by a driver's listing.
class SampleListView final : public QTreeWidget, public transfer::SampleList {
 public:
  explicit SampleListView(QWidget* parent);

  int rowCount() const override;
  void addRow(const std::vector<std::string>& cells) override;
};

class TSReqForm final : public QDialog {
 public:
  TSReqForm();
  ~TSReqForm() override;
  TSReqForm(const TSReqForm&) = delete;
  TSReqForm& operator=(const TSReqForm&) = delete;

  // What List Samples does: Receive off, the list cleared, the transfer window hidden,
  // and this window shown modally (without a nested event loop). It lists at once.
  void openFrom(TSMDIForm& transfer);

  // ---- Handlers ----
  void FormShow();
  void FormHide();
  // The steps after the window has closed with `result`.
  void FormClose(int result);
  void FormKeyUp(int key);
  void ListView1DblClick();  // also Receive
  void Button1Click();       // Cancel

  // The driver's sample table as the last listing left it.
  std::array<uint8_t, transfer::kSampleTableBytes> SampleTable{};

  // ---- Controls ----
  QGroupBox* GroupBox2;
  SampleListView* ListView1;
  QPushButton* Button1;  // Cancel
  QPushButton* Button2;  // Receive

  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  enum class Phase {
    Closed,
    Identifying,  // Identify asked, its completion not in
    Listing,      // ListSamples asked, its Done not in
    Listed,       // the listing has ended: a receive may start
    Receiving,    // closed with OK; the transfer window receives
    WindingDown,  // closed with Cancel while listing; its Done not in
  };

  void build();
  // The completions, each of the opening `exchange` it was given for.
  void identified(uint64_t exchange);
  void listingDone(uint64_t exchange);
  void listingFailed();
  void showTransferWindow();
  // The selected entry's sample number; false when none is selected or it is no number.
  bool selectedNumber(int32_t& number) const;

  TSMDIForm* transfer_ = nullptr;
  transfer::TSamplerClass* driver_ = nullptr;
  Phase phase_ = Phase::Closed;
  // Counts the listings started: a completion of an earlier one is late.
  uint64_t exchange_ = 0;
};
