// The reopen list: what the loads add, what a reopen click exchanges, and which paths
// name the same file.

#include <unistd.h>

#include <filesystem>

#include "LoadFixture.h"
#include "analysis/LoadCommands.h"
#include "analysis/LoadQuestions.h"
#include "analysis/RecentFiles.h"

namespace {

using platform::BoxButton;
using testing_support::dialogs;
using List = std::array<std::string, analysis::RecentFiles::kCount>;

class RecentFilesTest : public testing_support::LoadTest {
 protected:
  static const List& list() { return analysis::recentFiles().entries(); }
  static void setList(const List& entries) {
    for (int i = 0; i < analysis::RecentFiles::kCount; ++i)
      analysis::recentFiles().set(i, entries[size_t(i)]);
  }
};

TEST_F(RecentFilesTest, OpenAddsReopenExchangesAndAMissingFileChangesNothing) {
  const std::string a = wav("A.wav", 1, 100), b = wav("B.wav", 1, 100), c = wav("C.wav", 1, 100),
                    d = wav("D.wav", 1, 100), e = wav("E.wav", 1, 100);
  setList({a, b, c, d});

  dialog.choice = e;
  analysis::OpenFile();
  settle();
  EXPECT_EQ(list(), (List{e, a, b, c}));

  analysis::SubOpenItem1Click(1);
  settle();
  EXPECT_EQ(doc::CurrentFile, a);
  EXPECT_EQ(list(), (List{a, e, b, c}));

  dialog.choice = a;
  analysis::OpenFile();
  settle();
  EXPECT_EQ(list(), (List{a, e, b, c}));

  ASSERT_TRUE(std::filesystem::remove(c));
  host.calls().clear();
  dialogs().answer(BoxButton::Ok);
  analysis::SubOpenItem1Click(3);
  EXPECT_EQ(boxTexts(), std::vector<std::string>{analysis::kFileNotFound});
  EXPECT_EQ(list(), (List{a, e, b, c}));
  EXPECT_EQ(doc::CurrentFile, a);
  EXPECT_FALSE(host.recorded("SetBusy()"));
}

// After a Yes to the save question, the reopen still takes the file that was clicked,
// even when the save changed the list meanwhile (a Save As adds its file).
TEST_F(RecentFilesTest, AReopenAfterASaveTakesTheClickedFile) {
  const std::string a = wav("A.wav", 1, 100), b = wav("B.wav", 1, 100), c = wav("C.wav", 1, 100);
  loadDocument(a);
  setList({a, b, "", ""});
  markModified();
  dialogs().answer(BoxButton::Yes);
  analysis::SubOpenItem1Click(1);
  analysis::AddRecentFile(c);
  host.finishSave(true);
  settle();
  EXPECT_EQ(doc::CurrentFile, b);
  // [c, a, b] after the Save As; b, where it now stands, changes places with c.
  EXPECT_EQ(list(), (List{b, a, c, ""}));
}

TEST_F(RecentFilesTest, TheSameFileByAnotherPathIsNotAddedTwice) {
  const std::string a = wav("A.wav", 1, 100);
  const std::filesystem::path folder = std::filesystem::path(a).parent_path();
  const std::string link = (folder / "link.wav").string();
  std::filesystem::create_symlink(a, link);
  analysis::RecentFiles files;
  ASSERT_TRUE(files.add(a));
  EXPECT_FALSE(files.add((folder / "." / "A.wav").string()));
  EXPECT_FALSE(files.add(link));
  EXPECT_EQ(files.entries(), (List{a, "", "", ""}));
}

// On Linux a.wav and A.wav are two files.
TEST_F(RecentFilesTest, PathsDifferingInCaseAreDifferentFiles) {
  const std::string upper = wav("A.wav", 1, 100);
  const std::string lower = wav("a.wav", 1, 100);
  analysis::RecentFiles files;
  ASSERT_TRUE(files.add(upper));
  EXPECT_TRUE(files.add(lower));
  EXPECT_EQ(files.entries(), (List{lower, upper, "", ""}));
}

TEST_F(RecentFilesTest, AMissingFileOrNoPathOnlyShowsTheList) {
  analysis::AddRecentFile(fixtures::scratchPath("nothing.wav"));
  analysis::AddRecentFile("");
  EXPECT_EQ(list(), (List{"", "", "", ""}));
  EXPECT_EQ(count("refreshRecentFiles()"), 2);
}

TEST_F(RecentFilesTest, AnEmptyItemDoesNothing) {
  analysis::SubOpenItem1Click(2);
  analysis::SubOpenItem1Click(7);
  EXPECT_TRUE(host.calls().empty());
  EXPECT_TRUE(dialogs().boxes().empty());
}

}  // namespace
