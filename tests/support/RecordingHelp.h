#pragma once
// A help service that notes the topics asked for.

#include <vector>

#include "platform/Help.h"

namespace testing_support {

class RecordingHelp final : public platform::Help {
 public:
  RecordingHelp() { platform::installHelp(this); }
  ~RecordingHelp() override { platform::installHelp(nullptr); }
  RecordingHelp(const RecordingHelp&) = delete;
  RecordingHelp& operator=(const RecordingHelp&) = delete;

  void showContents() override {}
  void showTopic(int topic) override { topics.push_back(topic); }

  std::vector<int> topics;
};

}  // namespace testing_support
