#pragma once
// Libraries loaded by their Windows name at run time: "X.dll" is looked for as libX.so
// beside the program first, then on the system's library path. The library stays
// loaded as long as the object lives.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Library {
 public:
  // Nullopt when no such library can be loaded. A name holding a '/' is refused: it
  // would reach outside the folders searched.
  static std::optional<Library> load(std::string_view name);

  // "X.dll" (any case of ".dll") becomes "libX.so"; other names stay as they are.
  static std::string fileNameFor(std::string_view name);
  // The folder of the running program.
  static std::string programFolder();

  // nullptr when the library has no such export.
  void* symbol(const char* name) const;
  template <class Function>
  Function* function(const char* name) const {
    return reinterpret_cast<Function*>(symbol(name));
  }

 private:
  struct Close {
    void operator()(void* handle) const;
  };
  explicit Library(void* handle) : handle_(handle) {}

  std::unique_ptr<void, Close> handle_;
};

}  // namespace platform
