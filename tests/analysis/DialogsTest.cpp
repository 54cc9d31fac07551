// The two dialogs, shown (never exec'd) and driven with keys.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "HostFixture.h"
#include "analysis/Document.h"
#include "analysis/forms/senform.h"
#include "analysis/forms/thetempo.h"

namespace {

// Selecting first makes the typed text replace what the field held instead of inserting into it.
void typeInto(QLineEdit* field, const QString& text) {
  field->selectAll();
  QTest::keyClicks(field, text);
}

class SensitivityDialog : public testing_support::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    // A threshold of 65536 with no segments is the state the dialog shows as 0.
    doc::Threshold = 65536;
    doc::SegmentCount = 0;
  }
};

TEST_F(SensitivityDialog, ShowsThePercentageSelected) {
  analysis::TSForm form;
  form.show();
  EXPECT_EQ(form.windowTitle(), "Sensitivity");
  EXPECT_EQ(form.field()->text(), "0");
  // The value is shown selected, so typing replaces it at once.
  EXPECT_EQ(form.field()->selectedText(), "0");
}

TEST_F(SensitivityDialog, EnterAppliesAValidPercentage) {
  struct Case {
    const char* text;
    int position;
    int32_t threshold;
    const char* label;
  } cases[] = {{"1", 655, 64879, "setSensitivityLabel(1%)"},
               {"50", 32768, 32766, "setSensitivityLabel(50%)"}};
  for (const Case& c : cases) {
    analysis::TSForm form;
    form.show();
    typeInto(form.field(), c.text);
    QTest::keyClick(form.field(), Qt::Key_Return);
    EXPECT_FALSE(form.isVisible()) << c.text;
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(host.sliderPosition_, c.position);
    EXPECT_EQ(doc::Threshold, c.threshold);
    EXPECT_TRUE(host.recorded(c.label));
  }
}

TEST_F(SensitivityDialog, InvalidTextKeepsTheDialogOpen) {
  // Refused inputs are over 100, negative, signed with +, trailing letters and empty text; "+5" is
  // refused although 5 lies in range.
  for (const char* text : {"101", "-1", "+5", "5x", ""}) {
    analysis::TSForm form;
    form.show();
    typeInto(form.field(), text);
    // Typing nothing would leave the selected "0" in place, so the empty case clears the field
    // itself.
    if (*text == 0) form.field()->clear();
    EXPECT_FALSE(form.valid()) << text;
    QTest::keyClick(form.field(), Qt::Key_Return);
    EXPECT_TRUE(form.isVisible()) << text;
    EXPECT_EQ(doc::Threshold, 65536);
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
  }
  // No refused value and no Escape reaches the host at all.
  EXPECT_TRUE(host.calls().empty());
}

TEST_F(SensitivityDialog, EscapeChangesNothing) {
  analysis::TSForm form;
  form.show();
  typeInto(form.field(), "40");
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(doc::Threshold, 65536);
  EXPECT_TRUE(host.calls().empty());
}

using TempoDialog = testing_support::OpenLoopTest;

// Here Escape accepts and applies valid bars and beats, unlike the sensitivity dialog, where
// Escape rejects.
TEST_F(TempoDialog, EscapeAppliesValidValues) {
  analysis::TTpoForm form;
  form.show();
  EXPECT_EQ(form.windowTitle(), "Change bars and beats");
  EXPECT_EQ(form.bars()->text(), "1");
  EXPECT_EQ(form.beats()->text(), "0");
  typeInto(form.bars(), "3");
  typeInto(form.beats(), "1");
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(host.barsCaption_, "3");
  EXPECT_EQ(host.beatsCaption_, "1");
  EXPECT_TRUE(host.recorded("setTempoLabel(780.00 BPM)"));
  EXPECT_EQ(doc::LoopBars, 3);
  EXPECT_EQ(doc::LoopBeats, 1);
}

TEST_F(TempoDialog, InvalidBarsBlockEnterAndEscapeChangesNothing) {
  analysis::TTpoForm form(nullptr, analysis::TTpoForm::Field::Beats);
  form.show();
  typeInto(form.bars(), "x");
  // Enter with invalid bars keeps the dialog open; the Escape that follows rejects, and nothing is
  // applied.
  QTest::keyClick(form.bars(), Qt::Key_Return);
  EXPECT_TRUE(form.isVisible());
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), QDialog::Rejected);
  EXPECT_EQ(host.barsCaption_, "1");
  EXPECT_TRUE(host.calls().empty());
}

// On Enter, values are clamped to the up-downs' range: -5 becomes 0 and 40000 becomes 32767, and
// the captions follow.
TEST_F(TempoDialog, EnterClampsIntoTheUpDownRange) {
  analysis::TTpoForm form;
  form.show();
  typeInto(form.bars(), "-5");
  typeInto(form.beats(), "40000");
  QTest::keyClick(form.beats(), Qt::Key_Return);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(host.barsUpDown_, 0);
  EXPECT_EQ(host.beatsUpDown_, 32767);
  EXPECT_EQ(host.barsCaption_, "0");
  EXPECT_EQ(host.beatsCaption_, "32767");
}

TEST_F(TempoDialog, UpDownsStepTheFieldsButNotBelowZero) {
  analysis::TTpoForm form;
  form.show();
  auto* beatsUp = form.findChild<QToolButton*>("BeatsUp");
  auto* barsDown = form.findChild<QToolButton*>("BarsDown");
  ASSERT_TRUE(beatsUp && barsDown);
  QTest::mouseClick(beatsUp, Qt::LeftButton);
  EXPECT_EQ(form.beats()->text(), "1");
  QTest::mouseClick(barsDown, Qt::LeftButton);
  // From 1, two clicks down stop at 0.
  QTest::mouseClick(barsDown, Qt::LeftButton);
  EXPECT_EQ(form.bars()->text(), "0");
}

TEST_F(TempoDialog, OpenersNeedALoadedFile) {
  doc::FileLoaded = false;
  // Each opener returns without any host call while no file is loaded.
  analysis::ShowTempo1Click(nullptr);
  analysis::Panel8DblClick(nullptr);
  analysis::Panel5DblClick(nullptr);
  analysis::Label2DblClick(nullptr);
  EXPECT_TRUE(host.calls().empty());
}

}  // namespace
