/*
 * Tests loading shared libraries by their Windows file names. A name ending in .dll, in any letter
 * case, becomes lib<name>.so. The program's folder is searched before the normal library path, and
 * the handle is released when the Library object goes. Names with a folder part and full paths are
 * refused.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "platform/Library.h"

using platform::Library;

namespace {

TEST(Library, WindowsNamesBecomeSharedObjectNames) {
  const struct {
    const char* name;
    const char* file;
  } cases[] = {
      {"wnaspi32.dll", "libwnaspi32.so"},
      {"FileIO.DLL", "libFileIO.so"},
      {"mixtrack.Dll", "libmixtrack.so"},
      {"libm.so.6", "libm.so.6"},
      {".dll", ".dll"},
  };
  // Only a .dll ending with a non-empty stem is rewritten; any other name passes through
  // unchanged.
  for (const auto& c : cases) EXPECT_EQ(Library::fileNameFor(c.name), c.file) << c.name;
}

TEST(Library, ProgramFolderIsWhereTheTestsAre) {
  EXPECT_EQ(std::filesystem::path(Library::programFolder()),
            std::filesystem::path(BL_BINARY_DIR) / "bin");
}

// libBlTestLib.so is built beside the test programs, not on the library path.
TEST(Library, LoadsBesideTheProgramAndFindsItsExport) {
  std::optional<Library> library = Library::load("BlTestLib.dll");
  ASSERT_TRUE(library);
  // function<int()> gives a typed pointer to the export, or null when the symbol is missing, as
  // symbol() shows below.
  const auto answer = library->function<int()>("BlTestAnswer");
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(library->symbol("NoSuchExport"), nullptr);
}

TEST(Library, FallsBackToTheLibraryPath) {
  std::optional<Library> library = Library::load("Qt6Core.dll");
  ASSERT_TRUE(library);
  EXPECT_NE(library->symbol("qVersion"), nullptr);
}

TEST(Library, MissingLibrariesAndPathsAreRefused) {
  EXPECT_FALSE(Library::load("NoSuchBrackenloopLibrary.dll"));
  EXPECT_FALSE(Library::load(""));
  // A relative path is refused even though it points at a real library.
  EXPECT_FALSE(Library::load("../bin/BlTestLib.dll"));
  const std::string full = std::string(BL_BINARY_DIR) + "/bin/libBlTestLib.so";
  EXPECT_FALSE(Library::load(full));
}

TEST(Library, ReleasedWhenTheObjectGoes) {
  const std::string file = std::string(BL_BINARY_DIR) + "/bin/libBlTestLib.so";
  {
    std::optional<Library> library = Library::load("BlTestLib.dll");
    ASSERT_TRUE(library);
    // RTLD_NOLOAD gives a handle only when the library is already loaded, and that handle adds a
    // reference, so it is closed again at once.
    void* again = ::dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(again, nullptr);
    if (again) ::dlclose(again);
  }
  // Once the optional has gone out of scope, the library is no longer loaded.
  EXPECT_EQ(::dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

}  // namespace
