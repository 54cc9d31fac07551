#include "editor/forms/QtClipboard.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <utility>

namespace {

constexpr const char* kWaveTypes[] = {"audio/wav", "audio/x-wav"};

const QMimeData* held() {
  const QClipboard* board = QGuiApplication::clipboard();
  return board ? board->mimeData() : nullptr;
}

}  // namespace

QtClipboard::QtClipboard() = default;
QtClipboard::~QtClipboard() = default;

bool QtClipboard::hasWave() const {
  const QMimeData* data = held();
  if (!data) return false;
  for (const char* type : kWaveTypes)
    if (data->hasFormat(type)) return true;
  return false;
}

std::optional<std::vector<uint8_t>> QtClipboard::readWave() {
  const QMimeData* data = held();
  if (!data) return std::nullopt;
  for (const char* type : kWaveTypes) {
    if (!data->hasFormat(type)) continue;
    const QByteArray bytes = data->data(type);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
  }
  return std::nullopt;
}

bool QtClipboard::writeWave(std::vector<uint8_t> image) {
  QClipboard* board = QGuiApplication::clipboard();
  if (!board) return false;
  auto* data = new QMimeData;  // the clipboard takes it over
  data->setData(kWaveTypes[0], QByteArray(reinterpret_cast<const char*>(image.data()),
                                          qsizetype(image.size())));
  board->setMimeData(data);
  return true;
}

void QtClipboard::watch(std::function<void()> changed) {
  watcher_.reset();
  QClipboard* board = QGuiApplication::clipboard();
  if (!changed || !board) return;
  watcher_ = std::make_unique<QObject>();
  QObject::connect(board, &QClipboard::dataChanged, watcher_.get(),
                   [changed = std::move(changed)] { changed(); });
}
