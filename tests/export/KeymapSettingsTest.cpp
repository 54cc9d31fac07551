// The keymap settings as the save commands ask them.

#include <gtest/gtest.h>

#include "analysis/Document.h"
#include "export/KeymapSettings.h"
#include "support/AnsweringKeymap.h"

namespace {

TEST(KeymapSettings, TheStandInAnswersWithTheStartValues) {
  // SmoothEndPoints is a document-wide global that showModal sets, so each test clears it before
  // and after to keep its value from reaching other tests.
  doc::SmoothEndPoints = false;
  // With no window installed, the default answers at once: OK, smoothing on at level 30, and a
  // keymap whose base note is 48.
  const exporting::KeymapAnswer answer = exporting::keymapSettings().showModal();
  EXPECT_TRUE(answer.ok);
  EXPECT_TRUE(answer.smooth);
  EXPECT_EQ(answer.level, 30);
  EXPECT_EQ(exporting::baseNote(answer.snapshot), 48);
  EXPECT_EQ(answer.snapshot.name, "Brackenloop");
  EXPECT_TRUE(doc::SmoothEndPoints);
  EXPECT_EQ(exporting::smoothingLevel(answer), 30);
  doc::SmoothEndPoints = false;
}

TEST(KeymapSettings, AnInstalledWindowAnswersUntilRemoved) {
  // This window always answers cancel and records each showModal call with its help context and
  // MIDI flag.
  testing_support::AnsweringKeymap cancel(exporting::KeymapAnswer{false, true, 40, {}});
  exporting::installKeymapSettings(&cancel);
  EXPECT_FALSE(exporting::keymapSettings().showModal(13, true).ok);
  ASSERT_EQ(cancel.shown(), 1);
  EXPECT_EQ(cancel.shows[0].helpContext, 13);
  EXPECT_TRUE(cancel.shows[0].forMidiSave);
  // Installing null brings back the default answer, and the removed window sees no further calls.
  exporting::installKeymapSettings(nullptr);
  EXPECT_TRUE(exporting::keymapSettings().showModal().ok);
  EXPECT_EQ(cancel.shown(), 1);
  doc::SmoothEndPoints = false;
}

TEST(KeymapSettings, AnUntickedBoxWritesWithoutSmoothing) {
  // The level counts only while the box is ticked.
  EXPECT_EQ(exporting::smoothingLevel({true, false, 40, {}}), 0);
  EXPECT_EQ(exporting::smoothingLevel({true, true, 40, {}}), 40);
}

}  // namespace
