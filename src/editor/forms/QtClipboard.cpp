#include "editor/forms/QtClipboard.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalBlocker>

#include <memory>
#include <utility>

#include "platform/RawBytes.h"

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

std::optional<platform::LentBytes> QtClipboard::readWave() {
  const QMimeData* data = held();
  const char* type = heldWaveType(data);
  if (!type) return std::nullopt;
  // Qt shares the array it holds; the lent bytes keep that share alive.
  auto bytes = std::make_shared<const QByteArray>(data->data(type));
  return platform::LentBytes{reinterpret_cast<const uint8_t*>(bytes->constData()),
                             size_t(bytes->size()), bytes};
}

bool QtClipboard::writeWave(size_t size, const std::function<void(uint8_t*)>& write) {
  QClipboard* board = QGuiApplication::clipboard();
  if (!board) return false;
  // An image of our own that is still there goes first, so a copy never holds two;
  // the watchers hear of the new one only.
  if (written_ && board->mimeData() == written_) {
    const QSignalBlocker quiet(board);
    board->clear();
  }
  QByteArray bytes(qsizetype(size), Qt::Uninitialized);
  platform::adviseHugePages(bytes.data(), size);
  write(reinterpret_cast<uint8_t*>(bytes.data()));
  auto* data = new QMimeData;  // the clipboard takes it over
  data->setData(kWaveTypes[0], bytes);
  board->setMimeData(data);
  written_ = data;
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
