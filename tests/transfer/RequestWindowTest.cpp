// The request-sample window over the Sampler Transfer window: a listing with a recording
// driver (its rows, Delete, Receive and double-click, the empty and failed listings, a
// Cancel while the driver still works), and an Akai sampler listed and received end to
// end on the simulated bus with no document loaded.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/Document.h"
#include "platform/Aspi.h"
#include "support/ScriptedDialogs.h"
#include "support/Settle.h"
#include "support/SimAkaiSampler.h"
#include "support/SimInquiryDevice.h"
#include "transfer/RecordingSampler.h"
#include "transfer/SMIDIDriver.h"
#include "transfer/SmdiFixture.h"
#include "transfer/TransferWindowFixture.h"
#include "transfer/forms/SMIDIrec.h"

namespace {

namespace aspi = platform::aspi;
using testing_support::dialogs;
using testing_support::RecordingSampler;
using Rows = std::vector<std::vector<std::string>>;

// The transfer window with the request window the main block makes after it.
class RequestWindowBase : public testing_support::TransferWindowFixture {
 protected:
  void SetUp() override {
    TransferWindowFixture::SetUp();
    later.SReqForm = std::make_unique<TSReqForm>();
  }
  void TearDown() override {
    later.SReqForm.reset();
    TransferWindowFixture::TearDown();
  }

  TSReqForm* request() const { return later.SReqForm.get(); }
  QTreeWidget* list() const { return request()->ListView1; }

  Rows rows() const {
    Rows out;
    for (int i = 0; i < list()->topLevelItemCount(); ++i) {
      std::vector<std::string> cells;
      for (int c = 0; c < list()->columnCount(); ++c)
        cells.push_back(list()->topLevelItem(i)->text(c).toStdString());
      out.push_back(cells);
    }
    return out;
  }
  void select(int row) const {
    list()->clearSelection();
    list()->topLevelItem(row)->setSelected(true);
  }
  std::string status() const { return main->StatusPanel(1)->text().toStdString(); }
};

// A type 1 profile with an offset of 10 whose driver records what it is asked.
class RequestWindow : public RequestWindowBase {
 protected:
  void SetUp() override {
    RequestWindowBase::SetUp();
    storeProfile({0, 0, 0, 2, 1, 1, 0, 1, 0, 1, 0, 0, 10, 0, 0, 0});
    transfer::SamplerDrivers[1] = &driver;
    setMonoDocument(2000, "/t/beat.wav");
  }

  // The transfer window shown, List Samples clicked.
  void listSamples() {
    driver.calls.clear();
    openWindow();
    window()->Button2Click();
  }
  bool listed() const {
    return QTest::qWaitFor([&] { return request()->Button2->isEnabled(); }, 5000);
  }
  long count(const std::string& call) const {
    return std::count(driver.calls.begin(), driver.calls.end(), call);
  }

  RecordingSampler driver;
};

const Rows kThreeSamples = {{"0", "Kick", "800 bytes", "16", "mono"},
                            {"12", "Snare", "9kb", "16", "stereo"},
                            {"13", "Hat", "200 bytes", "8", "mono"}};

TEST_F(RequestWindow, ListsDeletesAndReceivesTheEntrysOwnNumber) {
  enum class Way { ReceiveButton, DoubleClick };
  for (const Way way : {Way::ReceiveButton, Way::DoubleClick}) {
    SCOPED_TRACE(way == Way::ReceiveButton ? "Receive" : "double-click");
    driver.listing = kThreeSamples;
    driver.table.record(12, {500, 44100, 16, 2});
    listSamples();
    EXPECT_TRUE(request()->isVisible());
    EXPECT_FALSE(window()->isVisible());
    ASSERT_TRUE(listed());
    EXPECT_EQ(rows(), kThreeSamples);
    EXPECT_EQ(list()->topLevelItem(1)->textAlignment(2), Qt::AlignCenter);
    EXPECT_EQ(status(), "Inactive");
    EXPECT_EQ(driver.calls, (std::vector<std::string>{"ClearAbort", "Identify", "ListSamples",
                                                      "CopySampleTable"}));
    // Entry 12 of the table: 500 words, 44100 Hz, 16 bits, 2 channels.
    EXPECT_EQ(std::vector<uint8_t>(request()->SampleTable.begin() + 144, request()->SampleTable.begin() + 154),
              (std::vector<uint8_t>{0xF4, 0x01, 0, 0, 0x44, 0xAC, 0, 0, 16, 2}));

    // Delete takes #13 off the list only, whichever control has the focus.
    select(2);
    QTest::keyRelease(request()->Button1, Qt::Key_Delete);
    EXPECT_EQ(rows(), Rows(kThreeSamples.begin(), kThreeSamples.begin() + 2));
    QTest::keyRelease(list(), Qt::Key_Delete);  // nothing selected now
    EXPECT_EQ(rows().size(), 2u);
    EXPECT_EQ(driver.calls.size(), 4u);

    select(1);
    if (way == Way::ReceiveButton) {
      QTest::mouseClick(request()->Button2, Qt::LeftButton);
    } else {
      const QRect cell = list()->visualItemRect(list()->topLevelItem(1));
      QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, cell.center());
    }
    EXPECT_FALSE(request()->isVisible());
    EXPECT_EQ(request()->result(), QDialog::Accepted);
    EXPECT_TRUE(window()->isVisible());
    EXPECT_TRUE(doc::Busy);
    EXPECT_EQ(transferControlsEnabled(), std::vector<std::string>{"Button7"});
    // A second Receive once one has started asks for nothing more.
    request()->ListView1DblClick();
    ASSERT_TRUE(QTest::qWaitFor([] { return !doc::Busy; }, 5000));
    EXPECT_EQ(count("ReceiveSample 12"), 1);
    EXPECT_EQ(driver.calls.back(), "ReceiveSample 12");
    // The recording driver's receive fails: the transfer window comes back idle.
    EXPECT_EQ(transferControlsEnabled(), kIdleControls);
    window()->hide();
  }
}

// Receive is the window's own state: while the listing runs, or when it found nothing or
// failed, Receive and a double-click do nothing, whatever the status bar reads.
TEST_F(RequestWindow, NoReceiveBeforeTheListingEndsOrWithoutEntries) {
  using Throw = RecordingSampler::Throw;
  const struct {
    const char* name;
    Rows listing;
    const char* throwIn;
    std::vector<std::string> calls;
    std::vector<std::string> boxes;
  } cases[] = {
      {"an empty listing", {}, "", {"ClearAbort", "Identify", "ListSamples", "CopySampleTable"}, {}},
      {"Identify throws", {}, "Identify", {"ClearAbort", "Identify"}, {transfer::kSamplerCommunicationError}},
      {"ListSamples throws", kThreeSamples, "ListSamples", {"ClearAbort", "Identify", "ListSamples"},
       {transfer::kSamplerCommunicationError}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs().reset();
    for (size_t i = 0; i < c.boxes.size(); ++i) dialogs().answer(platform::BoxButton::Ok);
    driver.listing = c.listing;
    driver.throwIn = c.throwIn;
    driver.throwing = c.throwIn[0] ? Throw::Error : Throw::Nothing;
    listSamples();
    ASSERT_TRUE(QTest::qWaitFor([&] { return driver.calls == c.calls && status() == "Inactive"; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(boxTexts(), c.boxes);
    EXPECT_TRUE(rows().empty());
    EXPECT_FALSE(request()->Button2->isEnabled());
    QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    request()->ListView1DblClick();
    EXPECT_TRUE(request()->isVisible());
    EXPECT_EQ(driver.calls, c.calls);
    request()->Button1Click();
    window()->hide();
  }
  driver.throwing = Throw::Nothing;

  // Rows shown but the listing's Done not in: a selected row is not received, even with
  // "Inactive" on the status bar.
  driver.listing = kThreeSamples;
  driver.holdListing = true;
  listSamples();
  ASSERT_TRUE(QTest::qWaitFor([&] { return rows().size() == 3; }, 5000));
  select(0);
  main->StatusPanel(1)->setText("Inactive");
  request()->ListView1DblClick();
  EXPECT_TRUE(request()->isVisible());
  RecordingSampler::release(driver.heldListing);
  EXPECT_TRUE(request()->Button2->isEnabled());
  request()->ListView1DblClick();
  EXPECT_FALSE(request()->isVisible());
  ASSERT_TRUE(QTest::qWaitFor([] { return !doc::Busy; }, 5000));
  EXPECT_EQ(driver.calls.back(), "ReceiveSample 0");
}

// Cancel aborts once and closes at once. A listing still running keeps the transfer
// controls off until its Done; an Identify that completes late starts no listing.
TEST_F(RequestWindow, CancelStopsTheListingAndNothingStartsUntilItHasEnded) {
  const struct {
    const char* name;
    bool holdIdentify;
    std::vector<std::string> callsAtCancel;
    bool windingDown;
  } cases[] = {
      {"during the listing", false, {"ClearAbort", "Identify", "ListSamples"}, true},
      {"before Identify completes", true, {"ClearAbort", "Identify"}, false},
  };
  driver.listing = kThreeSamples;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    driver.holdIdentify = c.holdIdentify;
    driver.holdListing = !c.holdIdentify;
    listSamples();
    ASSERT_TRUE(QTest::qWaitFor([&] { return driver.calls == c.callsAtCancel; }, 5000));
    request()->Button1Click();
    EXPECT_FALSE(request()->isVisible());
    EXPECT_EQ(request()->result(), QDialog::Rejected);
    EXPECT_TRUE(window()->isVisible());
    EXPECT_EQ(count("Abort"), 1);
    EXPECT_EQ(doc::Busy, c.windingDown);
    EXPECT_EQ(transferControlsEnabled(), c.windingDown ? std::vector<std::string>{"Button7"} : kIdleControls);
    if (c.windingDown) {
      // Nor does the transfer window close while the listing winds down.
      EXPECT_FALSE(window()->close());
    }

    RecordingSampler::release(c.holdIdentify ? driver.heldIdentify : driver.heldListing);
    QCoreApplication::processEvents();
    std::vector<std::string> ended = c.callsAtCancel;
    ended.push_back("Abort");
    EXPECT_EQ(driver.calls, ended);
    EXPECT_FALSE(doc::Busy);
    EXPECT_EQ(transferControlsEnabled(), kIdleControls);
    EXPECT_FALSE(request()->isVisible());

    // The next List Samples lists again.
    driver.holdIdentify = driver.holdListing = false;
    window()->Button2Click();
    ASSERT_TRUE(listed());
    EXPECT_EQ(rows(), kThreeSamples);
    request()->Button1Click();
    window()->hide();
  }
}

// An Akai sampler listed and one of its samples received into an editor with no document.
class AkaiRequestWindow : public RequestWindowBase {
 protected:
  AkaiRequestWindow() { bus.setTarget(0, 2, &sampler); }
  void SetUp() override {
    RequestWindowBase::SetUp();
    // Type 5, adapter 0, target 2, SCSI on, offset 0.
    storeProfile({0, 0, 0, 2, 1, 1, 0, 1, 0, 5, 0, 0, 0, 0, 0, 0});
  }
  bool runUntil(const std::function<bool()>& done) {
    return QTest::qWaitFor([&] {
      aspi::SimBus::step();
      return main->AkaiSTwoDrv.idle() && done();
    }, 20000);
  }

  testing_support::SimAkaiSampler sampler;
};

TEST_F(AkaiRequestWindow, ListsTheSamplerAndReceivesASampleAsANewDocument) {
  // Word n of HAT is 300 n − 7000.
  std::vector<uint8_t> hat;
  for (int n = 0; n < 100; ++n) {
    const uint16_t w = uint16_t(int16_t(300 * n - 7000));
    hat.push_back(uint8_t(w));
    hat.push_back(uint8_t(w >> 8));
  }
  sampler.addSample("KICK 1", std::vector<uint8_t>(800, 1));
  sampler.addSample("SNARE", std::vector<uint8_t>(10000, 2));
  sampler.addSample("HAT", hat, 22050);
  ASSERT_FALSE(doc::FileLoaded);

  openWindow();
  window()->Button2Click();
  ASSERT_TRUE(runUntil([&] { return request()->Button2->isEnabled(); }));
  EXPECT_EQ(rows(), (Rows{{"0", "KICK 1      ", "800 bytes", "16", "mono"},
                          {"1", "SNARE       ", "9kb", "16", "mono"},
                          {"2", "HAT         ", "200 bytes", "16", "mono"}}));
  EXPECT_EQ(status(), "Inactive");

  const size_t before = sampler.messages().size();
  select(2);
  QTest::mouseClick(request()->Button2, Qt::LeftButton);
  ASSERT_TRUE(runUntil([&] { return !doc::Busy && !window()->isVisible(); }));
  aspi::SimBus::runUntilIdle();
  testing_support::settleLoadAndAnalysis();

  using testing_support::hexBytes;
  EXPECT_EQ(std::vector<std::vector<uint8_t>>(sampler.messages().begin() + long(before), sampler.messages().end()),
            (std::vector<std::vector<uint8_t>>{
                hexBytes("F0 47 00 0A 48 02 00 F7"),
                hexBytes("F0 47 00 0C 48 02 00 00 00 00 00 64 00 00 00 01 00 F7")}));
  EXPECT_EQ(window()->result(), QDialog::Accepted);
  EXPECT_TRUE(dialogs().boxes().empty());
  EXPECT_TRUE(sampler.violations().empty());
  EXPECT_FALSE(sampler.midiMode());
  EXPECT_EQ(main->windowTitle().toStdString(), "HAT.wav* - Brackenloop");
  EXPECT_TRUE(doc::FileLoaded);
  EXPECT_EQ(doc::SampleRate, 22050u);
  EXPECT_EQ(doc::SampleChannels, 1);
  EXPECT_EQ(doc::SampleSize, 200);
  std::vector<uint8_t> stream(200);
  doc::SampleStream.readAt(0, stream.data(), 200);
  EXPECT_EQ(stream, hat);
  EXPECT_EQ(status(), "16 Bit / 22050 hz mono");
}

// A type 1 profile for target 5 of the simulated bus, where a test puts what it wants.
class SmdiRequestWindow : public RequestWindowBase {
 protected:
  void SetUp() override {
    RequestWindowBase::SetUp();
    storeProfile({0, 0, 0, 5, 1, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0});
    setMonoDocument(2000, "/t/beat.wav");
  }
  void TearDown() override {
    bus.setTarget(0, 5, nullptr);
    RequestWindowBase::TearDown();
  }
};

// Nothing answers at the profile's ID: the box says so; a device that answers but does
// not speak SMDI keeps the driver's own words.
TEST_F(SmdiRequestWindow, ListSamplesTellsNoDeviceFromAnotherDevice) {
  testing_support::SimInquiryDevice disk{0, "ACME", "DISK", "2.0", 36};
  testing_support::SimInquiryDevice processor{3, "ACME", "PROCESSOR", "1.0"};
  struct Row {
    const char* what;
    aspi::SimTarget* device;
    const char* box;
  };
  for (const Row& row : {Row{"nothing at the ID", nullptr, "No sampler found at SCSI ID 5"},
                         Row{"a disk", &disk, transfer::kNotSmdiCompliant},
                         Row{"a processor without SMDI", &processor, transfer::kNotSmdiCompliant}}) {
    SCOPED_TRACE(row.what);
    bus.setTarget(0, 5, row.device);
    dialogs().reset();
    dialogs().answer(platform::BoxButton::Ok);
    openWindow();
    window()->Button2Click();
    ASSERT_TRUE(QTest::qWaitFor([&] {
      aspi::SimBus::step();
      return main->SMIDIT.idle() && !dialogs().boxes().empty();
    }, 5000));
    ASSERT_EQ(dialogs().boxes().size(), 1u);
    EXPECT_EQ(dialogs().boxes()[0].request.text, row.box);
    EXPECT_EQ(dialogs().boxes()[0].request.icon, platform::BoxIcon::Error);
    EXPECT_EQ(list()->topLevelItemCount(), 0);
    EXPECT_FALSE(request()->Button2->isEnabled());
    request()->Button1Click();
    aspi::SimBus::runUntilIdle();
    window()->hide();
  }
}

}  // namespace
