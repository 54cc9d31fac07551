#pragma once
// The clipboard service on QClipboard: the image goes out as MIME type audio/wav and
// comes in as audio/wav, else audio/x-wav (what other Linux programs offer).

#include <QMimeData>
#include <QObject>
#include <QPointer>

#include <memory>

#include "platform/Clipboard.h"

class QtClipboard final : public platform::Clipboard {
 public:
  QtClipboard();
  ~QtClipboard() override;
  bool hasWave() const override;
  std::optional<platform::LentBytes> readWave() override;
  bool writeWave(size_t size, const std::function<void(uint8_t*)>& write) override;
  void watch(std::function<void()> changed) override;

 private:
  // Holds the dataChanged connection; replaced by each watch().
  std::unique_ptr<QObject> watcher_;
  // The image we put there last, while the clipboard still has it.
  QPointer<QMimeData> written_;
};
