#pragma once
// The settings store in place of the Windows registry: one text file per root
// (HKLM.ini, HKCU.ini) in the configuration folder, a section per key, typed values,
// names matched without regard to case, everything enumerated in creation order.
// Every change rewrites the file through a temporary file and a rename, so an open for
// writing really proves the store can be written; a batch holds its changes back and
// writes each file once. Failures come back as return values.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/RegistryHive.h"

namespace platform {

enum class RegistryRoot { LocalMachine, CurrentUser };

// A value as stored: text (UTF-8) or raw bytes.
struct RegistryData {
  RegistryType type = RegistryType::None;
  std::string bytes;
};

class RegistryKey;
struct RegistryHeldChanges;

class Registry {
 public:
  using Root = RegistryRoot;

  // The store in defaultFolder(), as the environment names it now.
  Registry();
  explicit Registry(std::filesystem::path folder);

  // $BRACKENLOOP_CONFIG_DIR, else $XDG_CONFIG_HOME/Brackenloop, else
  // ~/.config/Brackenloop.
  static std::filesystem::path defaultFolder();

  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path fileOf(Root root) const;

  // path is backslash-separated ("SOFTWARE\Maker\Program"); "" is the root itself.
  // With create, a missing key is made and the file is written even when nothing
  // changed: nullopt then also means the store cannot be written. Without create,
  // nullopt means the key does not exist (or the file cannot be read).
  std::optional<RegistryKey> open(Root root, std::string_view path, bool create) const;
  bool keyExists(Root root, std::string_view path) const;
  // Removes the key with everything below it.
  bool deleteKey(Root root, std::string_view path) const;

 private:
  std::filesystem::path folder_;
};

// A handle on one key. It holds no file open: every call reads or rewrites the file
// (a key of a batch: the batch's view of it), so handles and Registry objects always
// agree, also across copies of this code and processes. One process-wide lock serialises the calls, and every change also holds an
// exclusive flock on "<store>.lock" beside the store while it reads, changes and writes.
class RegistryKey {
 public:
  const std::filesystem::path& file() const { return file_; }
  const RegistryPath& path() const { return path_; }
  // The path as open() would take it.
  std::string pathText() const;

  // Nullopt when the value is missing or of the other type.
  std::optional<std::string> readString(std::string_view name) const;
  std::optional<std::vector<uint8_t>> readBinary(std::string_view name) const;
  // Whatever is stored, with its type.
  std::optional<RegistryData> readValue(std::string_view name) const;

  // False when the store cannot be written, the key was deleted meanwhile, or the
  // name or text is not valid UTF-8.
  bool writeString(std::string_view name, std::string_view text) const;
  bool writeBinary(std::string_view name, const std::vector<uint8_t>& bytes) const;
  bool deleteValue(std::string_view name) const;

  bool valueExists(std::string_view name) const { return valueType(name) != RegistryType::None; }
  RegistryType valueType(std::string_view name) const;
  // A text counts its UTF-8 bytes plus its terminating zero; a binary value its bytes.
  std::optional<int64_t> valueSize(std::string_view name) const;

  std::vector<std::string> valueNames() const;
  std::vector<std::string> subKeyNames() const;
  bool hasSubKeys() const { return !subKeyNames().empty(); }

  // Keys below this one, by a relative path ("" is never deleted: it is this key).
  std::optional<RegistryKey> openSubKey(std::string_view relative, bool create) const;
  bool deleteKey(std::string_view relative) const;

 private:
  friend class Registry;
  friend class RegistryBatch;
  RegistryKey(std::filesystem::path file, RegistryPath path,
              std::shared_ptr<RegistryHeldChanges> held)
      : file_(std::move(file)), path_(std::move(path)), held_(std::move(held)) {}
  static std::optional<RegistryKey> openAt(const std::filesystem::path& file,
                                           const RegistryPath& path, bool create,
                                           const std::shared_ptr<RegistryHeldChanges>& held);

  bool write(std::string_view name, RegistryType type, std::string_view data) const;
  template <class Change>
  bool change(Change change) const;
  template <class Read>
  auto read(Read read) const;

  std::filesystem::path file_;
  RegistryPath path_;
  // Set for a key of a batch.
  std::shared_ptr<RegistryHeldChanges> held_;
};

// Many changes as one write per file, for a close that stores dozens of values: the
// changes made through the batch's keys stay in memory until commit() writes them. Its
// keys read the file as it was when the batch first touched it, with the changes made
// since; other handles see the file unchanged until the commit.
class RegistryBatch {
 public:
  using Root = RegistryRoot;

  explicit RegistryBatch(Registry registry);
  RegistryBatch(const RegistryBatch&) = delete;
  RegistryBatch& operator=(const RegistryBatch&) = delete;
  // Changes not committed are dropped.
  ~RegistryBatch();

  // Like Registry::open. With create, a missing key is made at the commit; nullopt when
  // the store cannot be read or its folder cannot be made.
  std::optional<RegistryKey> open(Root root, std::string_view path, bool create) const;
  // The root's held changes in one durable write, made on the file as it is now and in
  // the order they were made, under the same locks as a single write. Nothing held:
  // nothing written. False when the file cannot be read or written (it then stays as
  // it was) or a change no longer applies (its key was deleted meanwhile; the others are
  // written). The held changes are gone afterwards either way.
  bool commit(Root root);

 private:
  Registry registry_;
  std::shared_ptr<RegistryHeldChanges> held_;
};

}  // namespace platform
