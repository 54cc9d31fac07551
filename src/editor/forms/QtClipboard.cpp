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

// The first of our wave types the clipboard holds; nullptr without one.
const char* heldWaveType(const QMimeData* data) {
  if (!data) return nullptr;
  for (const char* type : kWaveTypes)
    if (data->hasFormat(type)) return type;
  return nullptr;
}

}  // namespace

QtClipboard::QtClipboard() = default;
QtClipboard::~QtClipboard() = default;

bool QtClipboard::hasWave() const { return heldWaveType(held()) != nullptr; }

std::optional<std::vector<uint8_t>> QtClipboard::readWave() {
  const QMimeData* data = held();
  const char* type = heldWaveType(data);
  if (!type) return std::nullopt;
  const QByteArray bytes = data->data(type);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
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
