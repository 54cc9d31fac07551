#pragma once
// Tests that talk to the window through a recording host, installed for each test.

#include <gtest/gtest.h>

#include "analysis/DocumentHost.h"
#include "support/RecordingHost.h"

namespace testing_support {

class HostTest : public testing::Test {
 protected:
  void SetUp() override { analysis::installDocumentHost(&host); }
  void TearDown() override { analysis::installDocumentHost(nullptr); }

  RecordingHost host;
};

}  // namespace testing_support
