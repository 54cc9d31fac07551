/*
 * Maps a Windows library name to a shared-object file, tries the program's folder and then the
 * dlopen search path, and holds the handle so dlclose runs when the Library is destroyed.
 */
#include "platform/Library.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace platform {
namespace {

bool endsWithDll(std::string_view name) {
  constexpr std::string_view dll = ".dll";
  // A name that is only ".dll" is not renamed: at least one character must come before the suffix.
  if (name.size() <= dll.size()) return false;
  const std::string_view tail = name.substr(name.size() - dll.size());
  for (size_t i = 0; i < dll.size(); ++i)
    if ((tail[i] | 0x20) != dll[i]) return false;
  return true;
}

// RTLD_NOW resolves every symbol at load, so unresolved symbols fail here; RTLD_LOCAL keeps the
// library's symbols out of later lookups.
void* openLibrary(const std::string& file) { return ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL); }

}  // namespace

void Library::Close::operator()(void* handle) const { ::dlclose(handle); }

std::string Library::fileNameFor(std::string_view name) {
  if (!endsWithDll(name)) return std::string(name);
  // Example: "Foo.dll" becomes "libFoo.so"; the four characters dropped are the suffix.
  return "lib" + std::string(name.substr(0, name.size() - 4)) + ".so";
}

std::string Library::programFolder() {
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  // An empty string when the link cannot be read, which load takes as no folder to try.
  return ec ? std::string() : program.parent_path().string();
}

std::optional<Library> Library::load(std::string_view name) {
  if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
  const std::string file = fileNameFor(name);
  const std::string folder = programFolder();
  void* handle = folder.empty() ? nullptr : openLibrary(folder + "/" + file);
  // Without a '/' in the name dlopen searches the library path.
  if (!handle) handle = openLibrary(file);
  if (!handle) return std::nullopt;
  return Library(handle);
}

void* Library::symbol(const char* name) const {
  if (!handle_ || !name) return nullptr;
  return ::dlsym(handle_.get(), name);
}

}  // namespace platform
