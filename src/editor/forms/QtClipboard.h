#pragma once
// The clipboard service on QClipboard: the image goes out as MIME type audio/wav and
// comes in as audio/wav, else audio/x-wav (what other Linux programs offer).

#include <QObject>

#include <memory>

#include "platform/Clipboard.h"

class QtClipboard final : public platform::Clipboard {
 public:
  QtClipboard();
  ~QtClipboard() override;
  bool hasWave() const override;
  std::optional<std::vector<uint8_t>> readWave() override;
  bool writeWave(std::vector<uint8_t> image) override;
  void watch(std::function<void()> changed) override;

 private:
  // Holds the dataChanged connection; replaced by each watch().
  std::unique_ptr<QObject> watcher_;
};
