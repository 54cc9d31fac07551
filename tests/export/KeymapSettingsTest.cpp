// The keymap settings as Save Segments In Loop asks them.

#include <gtest/gtest.h>

#include "analysis/Document.h"
#include "export/KeymapSettings.h"

namespace {

class Answering final : public exporting::KeymapSettings {
 public:
  explicit Answering(exporting::KeymapAnswer answer) : answer_(answer) {}
  exporting::KeymapAnswer showModal() override {
    ++shown;
    return answer_;
  }
  int shown = 0;

 private:
  exporting::KeymapAnswer answer_;
};

TEST(KeymapSettings, TheStandInAnswersWithTheStartValues) {
  doc::SmoothEndPoints = false;
  const exporting::KeymapAnswer answer = exporting::keymapSettings().showModal();
  EXPECT_TRUE(answer.ok);
  EXPECT_TRUE(answer.smooth);
  EXPECT_EQ(answer.level, 30);
  EXPECT_TRUE(doc::SmoothEndPoints);
  EXPECT_EQ(exporting::smoothingLevel(answer), 30);
  doc::SmoothEndPoints = false;
}

TEST(KeymapSettings, AnInstalledWindowAnswersUntilRemoved) {
  Answering cancel({false, true, 40});
  exporting::installKeymapSettings(&cancel);
  EXPECT_FALSE(exporting::keymapSettings().showModal().ok);
  EXPECT_EQ(cancel.shown, 1);
  exporting::installKeymapSettings(nullptr);
  EXPECT_TRUE(exporting::keymapSettings().showModal().ok);
  EXPECT_EQ(cancel.shown, 1);
  doc::SmoothEndPoints = false;
}

TEST(KeymapSettings, AnUntickedBoxWritesWithoutSmoothing) {
  EXPECT_EQ(exporting::smoothingLevel({true, false, 40}), 0);
  EXPECT_EQ(exporting::smoothingLevel({true, true, 40}), 40);
}

}  // namespace
