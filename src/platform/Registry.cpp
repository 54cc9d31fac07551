#include "platform/Registry.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/RegistryFormat.h"
#include "platform/RegularFile.h"

namespace platform {
namespace {

std::mutex& storeLock() {
  static std::mutex lock;
  return lock;
}

bool isValidUtf8(std::string_view s) {
  const QByteArray bytes(s.data(), qsizetype(s.size()));
  return QString::fromUtf8(bytes).toUtf8() == bytes;
}

bool allValidUtf8(const RegistryPath& path) {
  return std::all_of(path.begin(), path.end(), [](const std::string& s) { return isValidUtf8(s); });
}

std::optional<std::string> readWholeFile(int fd) {
  std::string text;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return text;
    text.append(buffer, size_t(n));
  }
}

// The last parse of each store file with the text it came from, guarded by storeLock():
// a start reads dozens of values one by one, and a large file must not be parsed again
// for each of them. Reading the text again is cheap and leaves no doubt it is the same.
struct ParsedFile {
  std::string text;
  RegistryHive hive;
};

std::map<std::filesystem::path, ParsedFile>& parsedFiles() {
  static std::map<std::filesystem::path, ParsedFile> files;
  return files;
}

// The text parsedHive() last read from the file; nullopt when it found no file.
std::optional<std::string> lastReadText(const std::filesystem::path& file) {
  const auto found = parsedFiles().find(file);
  if (found == parsedFiles().end()) return std::nullopt;
  return found->second.text;
}

const RegistryHive& emptyHive() {
  static const RegistryHive empty;
  return empty;
}

// A missing file, or a folder that does not exist, is an empty store; a file that is
// there but cannot be read is an error (nullptr), so that no write replaces what it holds.
// Anything but a regular file (a FIFO would hold the start forever) cannot be read.
const RegistryHive* parsedHive(const std::filesystem::path& file) {
  const int fd = openRegularFile(file.string());
  if (fd < 0) {
    const int openError = errno;
    parsedFiles().erase(file);
    return openError == ENOENT || openError == ENOTDIR ? &emptyHive() : nullptr;
  }
  std::optional<std::string> text = readWholeFile(fd);
  ::close(fd);
  if (!text) {
    parsedFiles().erase(file);
    return nullptr;
  }
  ParsedFile& parsed = parsedFiles()[file];
  if (parsed.text != *text || parsed.text.empty()) {
    parsed.hive = parseRegistryText(*text);
    parsed.text = std::move(*text);
  }
  return &parsed.hive;
}

std::optional<RegistryHive> loadHive(const std::filesystem::path& file) {
  const RegistryHive* hive = parsedHive(file);
  if (!hive) return std::nullopt;
  return *hive;
}

// An exclusive flock on "<store>.lock" beside the store, for as long as it lives. The
// mutex serialises one copy of this code; this serialises every copy, in this process
// (the plug-in host library carries its own) and in others. The store itself cannot
// carry the lock: it is replaced by a rename.
class StoreFileLock {
 public:
  explicit StoreFileLock(const std::filesystem::path& file) {
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    const std::string lock = file.string() + ".lock";
    fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    int result;
    do result = ::flock(fd_, LOCK_EX);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~StoreFileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  StoreFileLock(const StoreFileLock&) = delete;
  StoreFileLock& operator=(const StoreFileLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The store files whose stale temporaries this process removed, guarded by storeLock().
std::set<std::filesystem::path>& tidiedFiles() {
  static std::set<std::filesystem::path> files;
  return files;
}

// The first time a process (a start) uses a store file, what commits cut short by a kill
// or a crash left beside it goes. Called under the file's lock, which every commit holds
// while its temporary exists, so none of those is live.
void removeStaleTemporariesOnce(const std::filesystem::path& file) {
  if (tidiedFiles().insert(file).second) removeStaleTemporaries(file);
}

// Loads, lets change() alter the hive and writes it back; false when any step fails.
template <class Change>
bool changeHive(const std::filesystem::path& file, Change change) {
  const std::lock_guard guard(storeLock());
  // A change that has nothing to change in an empty store makes no folder for its lock.
  std::error_code ec;
  if (!std::filesystem::exists(file.parent_path(), ec)) {
    RegistryHive empty;
    if (!change(empty)) return false;
  }
  const StoreFileLock fileLock(file);
  if (!fileLock.held()) return false;
  removeStaleTemporariesOnce(file);
  std::optional<RegistryHive> hive = loadHive(file);
  if (!hive || !change(*hive)) return false;
  return replaceFileDurably(file, formatRegistryText(*hive));
}

template <class Read>
auto readHive(const std::filesystem::path& file, Read read) {
  const std::lock_guard guard(storeLock());
  // A read makes no folder for the lock.
  std::error_code ec;
  if (!tidiedFiles().count(file) && std::filesystem::exists(file.parent_path(), ec)) {
    const StoreFileLock fileLock(file);
    if (fileLock.held()) removeStaleTemporariesOnce(file);
  }
  const RegistryHive* hive = parsedHive(file);
  return read(hive ? *hive : emptyHive());
}

RegistryPath joinPaths(RegistryPath base, const RegistryPath& relative) {
  base.insert(base.end(), relative.begin(), relative.end());
  return base;
}

}  // namespace

// A batch's changes per store file: the file as the batch first read it with the changes
// made on it, and the changes themselves, to make again on the file as it is at the
// commit. Guarded by storeLock().
struct RegistryHeldChanges {
  struct File {
    RegistryHive view;
    std::vector<std::function<bool(RegistryHive&)>> changes;
    // The text the view was read from; nullopt for a missing file.
    std::optional<std::string> text;
  };
  std::map<std::filesystem::path, File> files;

  // Nullptr when the file cannot be read.
  File* touch(const std::filesystem::path& file) {
    if (const auto found = files.find(file); found != files.end()) return &found->second;
    std::optional<RegistryHive> hive = loadHive(file);
    if (!hive) return nullptr;
    return &files.emplace(file, File{*std::move(hive), {}, lastReadText(file)}).first->second;
  }
};

// --- Registry ----------------------------------------------------------------------

Registry::Registry() : folder_(defaultFolder()) {}

Registry::Registry(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::filesystem::path Registry::defaultFolder() {
  const char* own = std::getenv("BRACKENLOOP_CONFIG_DIR");
  if (own && *own) return own;
  // The XDG rules ignore a relative XDG_CONFIG_HOME.
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg == '/') return std::filesystem::path(xdg) / "Brackenloop";
  const std::filesystem::path home(QFile::encodeName(QDir::homePath()).toStdString());
  return home / ".config" / "Brackenloop";
}

std::filesystem::path Registry::fileOf(Root root) const {
  return folder_ / (root == Root::LocalMachine ? "HKLM.ini" : "HKCU.ini");
}

std::optional<RegistryKey> Registry::open(Root root, std::string_view path, bool create) const {
  return RegistryKey::openAt(fileOf(root), splitRegistryPath(path), create, nullptr);
}

bool Registry::keyExists(Root root, std::string_view path) const {
  const RegistryPath parts = splitRegistryPath(path);
  return readHive(fileOf(root), [&](const RegistryHive& hive) { return hive.keyExists(parts); });
}

bool Registry::deleteKey(Root root, std::string_view path) const {
  const RegistryPath parts = splitRegistryPath(path);
  return changeHive(fileOf(root), [&](RegistryHive& hive) { return hive.removeKey(parts); });
}

// --- RegistryKey -------------------------------------------------------------------

// A change goes to the file at once, or for a key of a batch into the batch's view and
// its list, once it applies there.
template <class Change>
bool RegistryKey::change(Change change) const {
  if (!held_) return changeHive(file_, change);
  const std::lock_guard guard(storeLock());
  RegistryHeldChanges::File* held = held_->touch(file_);
  if (!held || !change(held->view)) return false;
  held->changes.emplace_back(std::move(change));
  return true;
}

template <class Read>
auto RegistryKey::read(Read read) const {
  if (!held_) return readHive(file_, read);
  const std::lock_guard guard(storeLock());
  RegistryHeldChanges::File* held = held_->touch(file_);
  return read(held ? held->view : emptyHive());
}

std::optional<RegistryKey> RegistryKey::openAt(const std::filesystem::path& file,
                                               const RegistryPath& path, bool create,
                                               const std::shared_ptr<RegistryHeldChanges>& held) {
  if (!allValidUtf8(path)) return std::nullopt;
  const RegistryKey key(file, path, held);
  if (create) {
    // Stored by value: a batch makes the change again at its commit.
    const bool made = key.change([path](RegistryHive& hive) {
      if (!hive.keyExists(path)) hive.ensure(path);
      return true;
    });
    if (!made) return std::nullopt;
  } else {
    const bool exists = key.read([&](const RegistryHive& hive) { return hive.keyExists(path); });
    if (!exists) return std::nullopt;
  }
  return key;
}

std::string RegistryKey::pathText() const {
  std::string text;
  for (const std::string& part : path_) {
    if (!text.empty()) text += '\\';
    text += part;
  }
  return text;
}

std::optional<RegistryData> RegistryKey::readValue(std::string_view name) const {
  return read([&](const RegistryHive& hive) -> std::optional<RegistryData> {
    const RegistrySection* section = hive.find(path_);
    const RegistryValue* value = section ? findRegistryValue(*section, name) : nullptr;
    if (!value) return std::nullopt;
    return RegistryData{value->type, value->data};
  });
}

std::optional<std::string> RegistryKey::readString(std::string_view name) const {
  std::optional<RegistryData> data = readValue(name);
  if (!data || data->type != RegistryType::Text) return std::nullopt;
  return std::move(data->bytes);
}

std::optional<std::vector<uint8_t>> RegistryKey::readBinary(std::string_view name) const {
  const std::optional<RegistryData> data = readValue(name);
  if (!data || data->type != RegistryType::Binary) return std::nullopt;
  return std::vector<uint8_t>(data->bytes.begin(), data->bytes.end());
}

RegistryType RegistryKey::valueType(std::string_view name) const {
  const std::optional<RegistryData> data = readValue(name);
  return data ? data->type : RegistryType::None;
}

std::optional<int64_t> RegistryKey::valueSize(std::string_view name) const {
  const std::optional<RegistryData> data = readValue(name);
  if (!data) return std::nullopt;
  const int64_t terminator = data->type == RegistryType::Text ? 1 : 0;
  return int64_t(data->bytes.size()) + terminator;
}

bool RegistryKey::write(std::string_view name, RegistryType type, std::string_view data) const {
  if (!isValidUtf8(name) || (type == RegistryType::Text && !isValidUtf8(data))) return false;
  return change([path = path_, value = RegistryValue{std::string(name), type, std::string(data)}](
                    RegistryHive& hive) {
    // A key deleted through another handle stays deleted.
    if (!hive.keyExists(path)) return false;
    setRegistryValue(hive.ensure(path), value);
    return true;
  });
}

bool RegistryKey::writeString(std::string_view name, std::string_view text) const {
  return write(name, RegistryType::Text, text);
}

bool RegistryKey::writeBinary(std::string_view name, const std::vector<uint8_t>& bytes) const {
  const std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return write(name, RegistryType::Binary, data);
}

bool RegistryKey::deleteValue(std::string_view name) const {
  return change([path = path_, name = std::string(name)](RegistryHive& hive) {
    RegistrySection* section = hive.find(path);
    return section && removeRegistryValue(*section, name);
  });
}

std::vector<std::string> RegistryKey::valueNames() const {
  return read([&](const RegistryHive& hive) {
    std::vector<std::string> names;
    if (const RegistrySection* section = hive.find(path_))
      for (const RegistryValue& value : section->values) names.push_back(value.name);
    return names;
  });
}

std::vector<std::string> RegistryKey::subKeyNames() const {
  return read([&](const RegistryHive& hive) { return hive.subKeyNames(path_); });
}

std::optional<RegistryKey> RegistryKey::openSubKey(std::string_view relative, bool create) const {
  return openAt(file_, joinPaths(path_, splitRegistryPath(relative)), create, held_);
}

bool RegistryKey::deleteKey(std::string_view relative) const {
  const RegistryPath parts = joinPaths(path_, splitRegistryPath(relative));
  if (parts.size() == path_.size()) return false;
  return change([parts](RegistryHive& hive) { return hive.removeKey(parts); });
}

// --- RegistryBatch -----------------------------------------------------------------

RegistryBatch::RegistryBatch(Registry registry)
    : registry_(std::move(registry)), held_(std::make_shared<RegistryHeldChanges>()) {}

RegistryBatch::~RegistryBatch() = default;

std::optional<RegistryKey> RegistryBatch::open(Root root, std::string_view path,
                                               bool create) const {
  const std::filesystem::path file = registry_.fileOf(root);
  if (create) {
    // What a single write would need first: the folder with its lock file.
    const std::lock_guard guard(storeLock());
    if (!StoreFileLock(file).held()) return std::nullopt;
  }
  return RegistryKey::openAt(file, splitRegistryPath(path), create, held_);
}

bool RegistryBatch::commit(Root root) {
  const std::filesystem::path file = registry_.fileOf(root);
  RegistryHeldChanges::File held;
  {
    const std::lock_guard guard(storeLock());
    const auto found = held_->files.find(file);
    if (found == held_->files.end()) return true;
    held = std::move(found->second);
    held_->files.erase(found);
  }
  if (held.changes.empty()) return true;
  bool allApplied = true;
  const bool written = changeHive(file, [&](RegistryHive& hive) {
    // A file nobody changed meanwhile: the view is what the changes make of it.
    if (lastReadText(file) == held.text) {
      hive = held.view;
      return true;
    }
    allApplied = true;
    for (const auto& change : held.changes) allApplied = change(hive) && allApplied;
    return true;
  });
  return written && allApplied;
}

}  // namespace platform
