#pragma once
// The undo model on the document alone: a recording host installed as the document's
// host, a view window and a transport that note what they were asked, and an undo
// file of the test's own. The document is fixture M (mono 88200 bytes, points 22000,
// 44000, 66000) titled "loop.wav - Brackenloop", with undo on.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/MouseDocument.h"
#include "editor/UndoModel.h"
#include "editor/ViewFixture.h"
#include "support/RecordingHost.h"

namespace editor_testing {

class StopCountingTransport final : public editor::TransportControl {
 public:
  void Button3Click() override {}
  void Button20Click() override {}
  void Button4Click() override {}
  void PlaySelectedSegment() override {}
  void Button24Click() override { ++stops; }
  void setCursorTimerEnabled(bool) override {}
  void setCursorTimerInterval(int) override {}
  int stops = 0;
};

class UndoTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The sample: n bytes of 16-bit samples all `value`.
  static void fillSamples(int64_t n, int16_t value, uint16_t channels = 1);
  static int16_t sampleAt(int64_t byte) { return documentSample(byte); }
  int lastEnabled(const std::string& item) const { return host.lastEnabled(item); }
  int count(const std::string& call) const { return host.count(call); }

  testing_support::RecordingHost host;
  FakeViewWindow window;
  StopCountingTransport transport;
  editor::UndoModel model{host, transport, window};
};

}  // namespace editor_testing
