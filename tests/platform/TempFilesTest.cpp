/*
 * Checks platform::createTempFile and createTempFileIn. Each call makes a new empty file in the
 * folder Qt reports as temporary, named with the prefix, then a unique part, then an optional
 * suffix. It returns an owning TempFile that holds the open descriptor and the path, or an empty
 * optional when creation fails. The tests cover the mode bits, uniqueness over many calls, that
 * only remove() deletes the file, that a move hands over the descriptor, and that a missing
 * temporary folder makes no file anywhere.
 */
#include <gtest/gtest.h>

#include <QDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/TempFiles.h"
#include "support/CurrentFolder.h"
#include "support/EnvVar.h"
#include "support/FileText.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;
using platform::TempFile;

namespace {

using testing_support::wholeText;

// With no umask in the way, a file made with a wider mode would show it.
class NoUmask {
 public:
  // umask returns the previous mask, which the destructor puts back so later tests run with the
  // process's usual mask.
  NoUmask() : old_(::umask(0)) {}
  ~NoUmask() { ::umask(old_); }

 private:
  mode_t old_;
};

TEST(TempFiles, EmptyOwnerOnlyFileWithThePrefixInTheTempFolder) {
  // Clearing the umask first means the 0600 check below shows the mode the code asked for, not one
  // narrowed by the mask.
  const NoUmask noUmask;
  std::optional<TempFile> temp = platform::createTempFile("BLRND");
  ASSERT_TRUE(temp);
  const fs::path& path = temp->path();
  EXPECT_EQ(path.parent_path(), fs::path(QDir::tempPath().toStdString()));
  const std::string name = path.filename().string();
  EXPECT_EQ(name.substr(0, 5), "BLRND");
  // The name must both start with the prefix and add something after it, so a file named just
  // BLRND would fail.
  EXPECT_GT(name.size(), 5u);

  struct stat onDisk {}, open {};
  ASSERT_EQ(::stat(path.c_str(), &onDisk), 0);
  ASSERT_EQ(::fstat(temp->fd(), &open), 0);
  EXPECT_TRUE(S_ISREG(onDisk.st_mode));
  // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits, so
  // only owner read and write may remain.
  EXPECT_EQ(onDisk.st_mode & 07777, 0600u);
  EXPECT_EQ(onDisk.st_size, 0);
  EXPECT_EQ(onDisk.st_ino, open.st_ino);  // the descriptor is that file
  EXPECT_TRUE(temp->remove());
}

TEST(TempFiles, SuffixFollowsTheUniquePart) {
  std::optional<TempFile> temp = platform::createTempFile("BLT", ".wav");
  ASSERT_TRUE(temp);
  const std::string name = temp->path().filename().string();
  EXPECT_EQ(name.substr(0, 3), "BLT");
  EXPECT_EQ(name.substr(name.size() - 4), ".wav");
  // A 3-character prefix plus a 4-character suffix make 7, so a longer name proves a unique part
  // sits between them.
  EXPECT_GT(name.size(), 7u);
  temp->remove();
}

// Every file is new: none is handed out twice or opened over another.
TEST(TempFiles, UniqueAndExclusive) {
  std::vector<TempFile> files;
  std::set<fs::path> paths;
  for (int i = 0; i < 200; ++i) {
    std::optional<TempFile> temp = platform::createTempFile("BLDX");
    ASSERT_TRUE(temp);
    const std::string mark = std::to_string(i);
    // Each file gets its own index written through its own descriptor; if two calls had opened one
    // path, the later write would show in the earlier file's text.
    ASSERT_EQ(::write(temp->fd(), mark.data(), mark.size()), ssize_t(mark.size()));
    paths.insert(temp->path());
    files.push_back(std::move(*temp));
  }
  // The set collapses equal paths, so equal sizes mean 200 distinct names.
  EXPECT_EQ(paths.size(), files.size());
  for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(wholeText(files[i].path()), std::to_string(i));
  for (TempFile& file : files) EXPECT_TRUE(file.remove());
}

TEST(TempFiles, RemovingIsTheCallersChoice) {
  fs::path kept;
  {
    std::optional<TempFile> temp = platform::createTempFile("BLT");
    ASSERT_TRUE(temp);
    // temp is destroyed at the closing brace without remove(), and the file must still exist
    // afterwards.
    kept = temp->path();
  }
  EXPECT_TRUE(fs::exists(kept));
  fs::remove(kept);

  std::optional<TempFile> temp = platform::createTempFile("BLT");
  ASSERT_TRUE(temp);
  const fs::path path = temp->path();
  EXPECT_TRUE(temp->remove());
  EXPECT_FALSE(fs::exists(path));
  // After remove() the descriptor reads as -1, and a second remove() reports false.
  EXPECT_EQ(temp->fd(), -1);
  EXPECT_FALSE(temp->remove());
}

// A moved object hands over its descriptor; only the new owner closes it.
TEST(TempFiles, MoveHandsOverTheDescriptor) {
  std::optional<TempFile> temp = platform::createTempFile("BLT");
  ASSERT_TRUE(temp);
  const int fd = temp->fd();
  TempFile moved = std::move(*temp);
  temp.reset();
  EXPECT_EQ(moved.fd(), fd);
  EXPECT_NE(::fcntl(fd, F_GETFD), -1);
  EXPECT_TRUE(moved.remove());
  EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
}

TEST(TempFiles, FailuresComeBackEmpty) {
  const fs::path blocker = fs::path(QDir::tempPath().toStdString()) / "blocker";
  // blocker is a plain file, so no folder can exist below it.
  std::ofstream(blocker) << "a file, not a folder";
  EXPECT_FALSE(platform::createTempFileIn(blocker / "below", "BLT"));
  // A prefix holding a slash, and below a suffix holding one, must make creation fail rather than
  // place a file in some other folder.
  EXPECT_FALSE(platform::createTempFileIn(QDir::tempPath().toStdString(), "sub/BLT"));
  EXPECT_FALSE(platform::createTempFile("BLT", "/x"));
  fs::remove(blocker);
}

// Qt names no folder for a TMPDIR that does not exist: no file is made, and none in the
// current folder either.
TEST(TempFiles, AMissingTemporaryFolderMakesNoFileAnywhere) {
  const testing_support::TempFolder here;
  ASSERT_FALSE(here.path().empty());
  const testing_support::CurrentFolder inHere(here.path());
  // TMPDIR names a folder inside here that was never made; with here also the current folder, any
  // file made as a fallback would leave here non-empty.
  const testing_support::EnvVar temp("TMPDIR", (here.path() / "missing").c_str());
  EXPECT_FALSE(platform::createTempFile("BLRND"));
  EXPECT_FALSE(platform::createTempFile("BLDX", ".wav"));
  EXPECT_TRUE(fs::is_empty(here.path()));
}

}  // namespace
