#pragma once
// Tests that talk to the window through a recording host, installed for each test.

#include <gtest/gtest.h>

#include <cstdint>

#include "analysis/Document.h"
#include "analysis/DocumentHost.h"
#include "support/RecordingHost.h"

namespace testing_support {

class HostTest : public testing::Test {
 protected:
  void SetUp() override { analysis::installDocumentHost(&host); }
  void TearDown() override { analysis::installDocumentHost(nullptr); }

  RecordingHost host;
};

// An open "loop.wav" at 44100 Hz whose region the test chooses.
class OpenLoopTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    doc::CurrentFile = "loop.wav";
    doc::FileLoaded = true;
    doc::SampleBits = 16;
    region(2, 0, 176400);
  }
  void TearDown() override {
    doc::CurrentFile.clear();
    HostTest::TearDown();
  }
  static void region(uint16_t channels, int64_t left, int64_t right) {
    doc::SampleChannels = channels;
    doc::SampleRate = 44100;
    doc::LeftLocator = left;
    doc::RightLocator = right;
  }
};

}  // namespace testing_support
