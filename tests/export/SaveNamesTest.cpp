// The names a save offers and writes, as tables: dots in folder names and hidden files
// must never be taken for an extension.

#include <gtest/gtest.h>

#include <string>

#include "export/SaveNames.h"

using exporting::folderOf;
using exporting::saveAsOfferedName;
using exporting::segmentFileName;
using exporting::withFilterExtension;

TEST(SaveNames, FilterExtensionRule) {
  struct Case {
    const char* text;
    const char* extension;
    const char* expected;
  } cases[] = {
      {"loop.wav", ".aif", "loop.aif"},
      {"loop", ".wav", "loop.wav"},
      {"*.wav", ".aif", "*.aif"},
      {"", ".aif", ""},
      {"take.final", ".aif", "take.aif"},
      {"a.b.c", ".wav", "a.b.wav"},
      {"beat.wav", ".mid", "beat.mid"},
      {"beat.sf2", ".gig", "beat.gig"},
      // Only the file-name part has an extension.
      {"/home/u/my.loops/take", ".aif", "/home/u/my.loops/take.aif"},
      {"my.loops/take.wav", ".aif", "my.loops/take.aif"},
      {"/home/u/.config", ".wav", "/home/u/.config.wav"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(withFilterExtension(c.text, c.extension), c.expected) << c.text;
}

// The offered name already carries the filter's extension, so the dialog's rule, run
// again on it at the show, must leave it whole.
TEST(SaveNames, SaveAsOffersTheFilesOwnNameWithTheFilterExtension) {
  struct Case {
    const char* current;
    const char* extension;
    const char* offered;  // nullptr: the dialog keeps its name
  } cases[] = {
      {"/x/a.b.c", ".wav", "a.b.wav"},
      {"/loops/take.v2.wav", ".wav", "take.v2.wav"},
      {"/loops/take.v2.wav", ".aif", "take.v2.aif"},
      {"/x/take.final", ".wav", "take.wav"},
      {"/t/loops/beat.wav", ".wav", "beat.wav"},
      {"/t/loops/beat.wav", ".aif", "beat.aif"},
      {"/t/my.loops/beat.wav", ".wav", "beat.wav"},  // a dotted folder offers this file's own name
      {"/t/loops/beat.aiff", ".wav", "beat.wav"},    // any length of extension
      {"/t/my.loops/take.final.aiff", ".wav", "take.final.wav"},
      {"/t/loops/beat", ".wav", "beat.wav"},
      {"Untitled", ".wav", "Untitled.wav"},
      {"/t/loops/.hidden", ".wav", ".hidden.wav"},
      {"/t/loops/", ".wav", nullptr},
      {"", ".wav", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.current) + " under " + c.extension);
    const auto offered = saveAsOfferedName(c.current, c.extension);
    if (!c.offered) {
      EXPECT_FALSE(offered.has_value());
      continue;
    }
    ASSERT_TRUE(offered.has_value());
    EXPECT_EQ(*offered, c.offered);
    EXPECT_EQ(withFilterExtension(*offered, c.extension), c.offered);
  }
}

TEST(SaveNames, SingleFileSavesWriteTheChosenName) {
  for (const char* name : {"/t/new.aif", "/t/take", "/t/my.loops/take", "/t/a.wave"})
    EXPECT_EQ(exporting::singleFileName(name), name);
}

TEST(SaveNames, SegmentFilesStayInTheChosenFolder) {
  struct Case {
    const char* chosen;
    int k;
    int width;
    const char* suffix;
    const char* expected;
  } cases[] = {
      {"/t/loop.wav", 1, 2, "", "/t/loop01.wav"},
      {"/t/loop.wav", 13, 2, "", "/t/loop13.wav"},
      {"/t/loop.wav", 3, 1, "L", "/t/loop3L.wav"},
      {"/t/loop.wav", 7, 3, "R", "/t/loop007R.wav"},
      {"/t/loop.aif", 2, 1, "", "/t/loop2.aif"},
      {"/t/loop.aiff", 2, 1, "", "/t/loop2.aiff"},  // not cut by four characters
      {"/t/loop", 1, 1, "", "/t/loop1.wav"},
      {"/t/my.loops/take", 1, 1, "L", "/t/my.loops/take1L.wav"},
      {"/t/ab", 4, 1, "", "/t/ab4.wav"},  // the literal cut would leave the folder
      {"loop.wav", 10, 2, "", "loop10.wav"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(segmentFileName(c.chosen, c.k, c.width, c.suffix), c.expected) << c.chosen;
}

TEST(SaveNames, NumberWidthAndFolders) {
  EXPECT_EQ(exporting::numberWidth(1), 1);
  EXPECT_EQ(exporting::numberWidth(9), 1);
  EXPECT_EQ(exporting::numberWidth(10), 2);
  EXPECT_EQ(exporting::numberWidth(100), 3);
  EXPECT_EQ(folderOf("/t/out/new.aif"), "/t/out");
  EXPECT_EQ(folderOf("/t/my.loops/beat.wav"), "/t/my.loops");
  EXPECT_EQ(folderOf("/new.wav"), "/");
  EXPECT_EQ(folderOf("new.wav"), "");
}
