#pragma once
// A message-box service without widgets: records every box and answers OK.

#include <string>
#include <vector>

#include "platform/Dialogs.h"

namespace testing_support {

class RecordingBoxes final : public platform::DialogService {
 public:
  platform::BoxButton ask(const platform::BoxRequest& request) override {
    boxes.push_back(request);
    texts.push_back(request.text);
    return platform::BoxButton::Ok;
  }
  std::vector<platform::BoxRequest> boxes;
  std::vector<std::string> texts;
};

}  // namespace testing_support
