// The "Keymap settings" dialog shown (not modally) and driven through its controls: the
// labels, the base note and interval it keeps, the range warning and OK, the white-key
// box, the smoothing box and its two remembered states, the name's limits and F1.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QValidator>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "analysis/Document.h"
#include "export/BatchWindow.h"
#include "export/KeymapModel.h"
#include "export/forms/Unit6.h"
#include "platform/Help.h"

namespace {

// `n` points in use, all inside the region.
void regionWithPoints(int n) {
  // Point 0 sits at the left locator and points 1..n at 10, 20, … 10n. Entry n + 1 lies past the
  // right locator, so only the n points count: n = 2 gives points 10 and 20, entry 3 at 40, right
  // locator 35.
  doc::SegmentCount = n;
  doc::SegmentPoints[0].Position = 0;
  for (int i = 1; i <= n; ++i) doc::SegmentPoints[size_t(i)].Position = uint32_t(10 * i);
  doc::SegmentPoints[size_t(n + 1)].Position = uint32_t(10 * (n + 2));
  doc::LeftLocator = 0;
  doc::RightLocator = 10 * (n + 1) + 5;
}

// Visibility and file count are set directly by the tests. The defaults, visible with 5 files,
// make the dialog take its count of 5 from here rather than from the document.
class Batch final : public exporting::BatchWindow {
 public:
  bool visible() const override { return shown; }
  int32_t fileCount() const override { return files; }
  bool shown = true;
  int32_t files = 5;
};

// Records each help topic asked for, in order, so F1's topic can be checked.
class Topics final : public platform::Help {
 public:
  void showContents() override {}
  void showTopic(int topic) override { topics.push_back(topic); }
  std::vector<int> topics;
};

class KeymapDialog : public testing::Test {
 protected:
  // Resets the globals the dialog reads, so the next test starts with no batch window, no points,
  // zero locators and smoothing off.
  void TearDown() override {
    exporting::installBatchWindow(nullptr);
    doc::SegmentCount = 0;
    doc::LeftLocator = doc::RightLocator = 0;
    doc::SmoothEndPoints = false;
  }
  static std::string text(const QLineEdit* edit) { return edit->text().toStdString(); }
};

TEST_F(KeymapDialog, ArrowsBoxesAndTheRangeWarning) {
  struct Row {
    const char* what;
    int points;
    bool forMidiSave;
    std::function<void(TForm6&)> act;
    std::vector<std::string> labels;  // Label1..Label3
    int note;
    int interval;
    bool ok;
    std::vector<int> keys = {};  // samples 1, 2, .. as the settings map them
    // White keys turn the note name, note arrow, interval label and interval arrow off; rows that
    // tick the white-key box set this false.
    bool noteControlsEnabled = true;
  };
  const auto nothing = [](TForm6&) {};
  const auto baseOnly = [](TForm6& f) { f.CheckBox4->setChecked(true); };
  const auto whiteAt4 = [](TForm6& f) { f.CheckBox2->setChecked(true); };
  const auto eAt5By4 = [](TForm6& f) {
    // With arrows counted from 1, note arrow 5 is E and octave arrow 5 is shown as octave 3,
    // giving 12 × 5 + 4 = 64. The interval label reads 4 after two steps.
    f.UpDown1->setValue(5);
    f.UpDown2->setValue(5);
    f.UpDown3->stepUp();
    f.UpDown3->stepUp();
  };
  const Row rows[] = {
      {"fresh, 10 points", 10, false, nothing, {"C", "2", "0"}, 48, 0, true, {48, 49}},
      {"78 points: top 126", 78, false, nothing, {"C", "2", "0"}, 48, 0, true},
      {"79 points: top 127", 79, false, nothing, {"C", "2", "0"}, 48, 0, false},
      {"B at octave arrow 10", 0, false,
       [](TForm6& f) {
         // Note arrow 12 is B and octave arrow 10 is shown as 8: 12 × 10 + 11 = 131, past the top
         // key, so OK goes off even with no points.
         f.UpDown1->setValue(12);
         f.UpDown2->setValue(10);
       },
       {"B", "8", "0"}, 131, 0, false},
      {"white keys, 7 points", 7, false, whiteAt4, {"C", "2", "0"}, 48, 0, true,
       {48, 50, 52, 53, 55, 57, 59, 60}, false},
      {"white keys, 45 points", 45, false, whiteAt4, {"C", "2", "0"}, 48, 0, true, {}, false},
      {"white keys, 46 points", 46, false, whiteAt4, {"C", "2", "0"}, 48, 0, false, {}, false},
      {"base note only, 200 points, MIDI save", 200, true, baseOnly, {"C", "2", "0"}, 48, 0,
       true, {48, 48}},
      {"base note only, 200 points, other saves", 200, false, baseOnly, {"C", "2", "0"}, 48, 0,
       false},
      {"E at octave arrow 5, interval 4", 0, false, eAt5By4, {"E", "3", "4"}, 64, 4, true,
       {64, 69}},
      {"then white keys", 0, false,
       [&](TForm6& f) {
         eAt5By4(f);
         f.CheckBox2->setChecked(true);
       },
       {"C", "3", "0"}, 60, 0, true, {60, 62}, false},
      {"and back", 0, false,
       [&](TForm6& f) {
         eAt5By4(f);
         f.CheckBox2->setChecked(true);
         f.CheckBox2->setChecked(false);
       },
       {"E", "3", "4"}, 64, 4, true, {64, 69}},
      {"Reset after moving every arrow", 0, false,
       [&](TForm6& f) {
         eAt5By4(f);
         f.Button2->click();
       },
       {"C", "2", "0"}, 48, 0, true},
      {"the arrows stop at their ends", 0, false,
       [](TForm6& f) {
         // Each arrow clamps at its end: B stays at arrow 12 and the octave stays at 0 (label -2,
         // note 11). Eight steps stop the interval at 12.
         f.UpDown1->setValue(12);
         f.UpDown1->stepUp();
         f.UpDown2->setValue(0);
         f.UpDown2->stepDown();
         for (int i = 0; i < 8; ++i) f.UpDown3->stepUp();
       },
       {"B", "-2", "12"}, 11, 12, true},
  };
  // Each row builds a fresh form, so no state from the row before leaks in except the document
  // globals, which regionWithPoints sets anew.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    regionWithPoints(row.points);
    TForm6 form;
    form.ForMidiSave = row.forMidiSave ? 1 : 0;
    // The range check runs on show, and ForMidiSave must be set first: 200 points are in range
    // only for the MIDI save, where every sample plays the base note (keys 48, 48).
    form.show();
    // The count is read from the document at show when no batch window is visible.
    EXPECT_EQ(exporting::KeymapCount, row.points);
    row.act(form);
    EXPECT_EQ((std::vector<std::string>{text(form.Label1), text(form.Label2), text(form.Label3)}),
              row.labels);
    EXPECT_EQ(exporting::KeymapNote, row.note);
    EXPECT_EQ(exporting::KeymapInterval, row.interval);
    EXPECT_EQ(form.Button1->isEnabled(), row.ok);
    // The warning label shows exactly when OK is off, e.g. 79 points reach key 127 and turn OK
    // off, while 78 stop at 126 and keep it on.
    EXPECT_EQ(form.Label4->isVisible(), !row.ok);
    for (size_t i = 0; i < row.keys.size(); ++i)
      EXPECT_EQ(exporting::keyFor(int(i) + 1, form.current()), row.keys[i]) << "sample " << i + 1;
    // The octave arrow stays enabled under white keys, unlike these four controls.
    for (QWidget* control : std::initializer_list<QWidget*>{form.Label1, form.UpDown1,
                                                            form.Label3, form.UpDown3})
      EXPECT_EQ(control->isEnabled(), row.noteControlsEnabled) << control->objectName().toStdString();
    EXPECT_TRUE(form.UpDown2->isEnabled());
  }
}

TEST_F(KeymapDialog, FreshDialog) {
  regionWithPoints(10);
  TForm6 form;
  EXPECT_EQ(form.windowTitle(), "Keymap settings");
  // OK starts disabled and is first enabled by the range check that the first show runs.
  EXPECT_FALSE(form.Button1->isEnabled());  // until the first show's check
  EXPECT_TRUE(form.Button1->isDefault());
  form.show();
  EXPECT_TRUE(form.CheckBox1->isChecked());
  EXPECT_TRUE(form.smoothbar->isEnabled());
  // The tooltip gives the slider's value as a share of 60: 30 reads 50%, and 9 reads 9 × 100 / 60
  // = 15%.
  EXPECT_EQ(form.smoothbar->toolTip(), "Smooth level (50%)");
  EXPECT_EQ(form.smoothbar->minimum(), 0);
  EXPECT_EQ(form.smoothbar->maximum(), 60);
  EXPECT_EQ(text(form.Edit1), "Brackenloop");
  EXPECT_TRUE(form.Label1->isReadOnly());
  EXPECT_EQ(form.Label4->text(), "WARNING! -  Samples exceed available notes");
  EXPECT_EQ(form.CheckBox3->toolTip(), "Reverse mapping of notes in midi file");
  EXPECT_FALSE(form.parentWidget());

  form.CheckBox1->setChecked(false);
  EXPECT_FALSE(form.smoothbar->isEnabled());
  form.smoothbar->setValue(9);
  EXPECT_EQ(form.smoothbar->toolTip(), "Smooth level (15%)");
  form.reject();
  EXPECT_FALSE(doc::SmoothEndPoints);
  // Cancelling still stores the unticked box, both in doc::SmoothEndPoints and in the editor's
  // remembered state.
  EXPECT_EQ(form.EditorSmooth, 0);
  // current() reads the controls as they stand, so the cancelled dialog still reports level 9.
  const exporting::KeymapSnapshot s = form.current();
  EXPECT_FALSE(s.smooth);
  EXPECT_EQ(s.level, 9);
}

TEST_F(KeymapDialog, TheBatchWindowKeepsItsOwnSmoothing) {
  Batch batch;
  exporting::installBatchWindow(&batch);
  regionWithPoints(10);
  TForm6 form;
  form.show();
  // While the batch window is visible, the box shows the batch's own smoothing and the count comes
  // from its file count, 5, not the document's 10 points.
  EXPECT_FALSE(form.CheckBox1->isChecked());
  EXPECT_EQ(exporting::KeymapCount, 5);
  form.CheckBox1->setChecked(true);
  form.reject();
  // Closing while the batch window is visible records the ticked box in both remembered states.
  EXPECT_EQ(form.BatchSmooth, 1);
  EXPECT_EQ(form.EditorSmooth, 1);

  batch.shown = false;
  // With the batch window hidden, show reloads the editor's remembered state, which overrides this
  // untick.
  form.CheckBox1->setChecked(false);  // as the batch window left it: not the editor's
  form.show();
  EXPECT_TRUE(form.CheckBox1->isChecked());
  EXPECT_EQ(exporting::KeymapCount, 10);
  form.reject();
}

TEST_F(KeymapDialog, TheNameTakesOneByteACharacter) {
  TForm6 form;
  form.show();
  const QValidator* validator = form.Edit1->validator();
  ASSERT_TRUE(validator);
  // Characters that fit one byte are accepted, and a two-byte UTF-8 character comes back from
  // current() as a single byte.
  for (const char* typed : {"B\xC3\xA4nk 1", "\xC3\xBF", " ~"}) {
    QString t = QString::fromUtf8(typed);
    int at = 0;
    EXPECT_EQ(validator->validate(t, at), QValidator::Acceptable) << typed;
  }
  // A character outside the one-byte range or a control character such as tab is rejected outright
  // rather than left intermediate.
  for (const char* typed : {"\xE2\x82\xAC", "tab\there", "\xC4\x80"}) {
    QString t = QString::fromUtf8(typed);
    int at = 0;
    EXPECT_EQ(validator->validate(t, at), QValidator::Invalid) << typed;
  }
  form.Edit1->setText(QString::fromUtf8("B\xC3\xA4nk 1"));
  EXPECT_EQ(form.current().name, std::string("B\xE4nk 1"));
  form.Edit1->clear();
  // Typing 300 characters stops at 255. A double click then selects all 255, since the text has no
  // word break.
  QTest::keyClicks(form.Edit1, QString(300, 'x'));
  EXPECT_EQ(form.Edit1->text().size(), 255);
  QTest::mouseDClick(form.Edit1, Qt::LeftButton);
  EXPECT_EQ(form.Edit1->selectedText().size(), 255);
  form.reject();
}

TEST_F(KeymapDialog, HelpOpensTheContextTheCallerSet) {
  Topics topics;
  platform::installHelp(&topics);
  TForm6 form;
  form.show();
  // Before a caller sets HelpContext, F1 opens topic 3; after it, the topic set.
  QTest::keyClick(&form, Qt::Key_F1);
  form.HelpContext = 13;
  QTest::keyClick(&form, Qt::Key_F1);
  EXPECT_EQ(topics.topics, (std::vector<int>{3, 13}));
  form.reject();
  platform::installHelp(nullptr);
}

TEST_F(KeymapDialog, TheTrackUseLeavesOnlyTheNameAndSmoothingAndNoRangeCheck) {
  // 200 segments run past the top key: OK stays disabled for the other saves.
  regionWithPoints(199);
  TForm6 form;
  // Ticking white keys before the track show disables some controls on its own, so "before" mixes
  // enabled and disabled states that must come back unchanged.
  form.CheckBox2->setChecked(true);  // white keys: some arrows go off by themselves
  const std::vector<QWidget*> fixed{form.UpDown1, form.UpDown2,  form.UpDown3, form.Label1,
                                    form.Label2,  form.Label3,   form.Button2, form.CheckBox2,
                                    form.CheckBox3, form.CheckBox4};
  std::vector<bool> before;
  for (QWidget* control : fixed) before.push_back(control->isEnabled());
  std::vector<bool> during;
  bool okEnabled = false, nameEnabled = false, smoothEnabled = false;
  // showForTrack runs its own event loop and blocks, so a zero-delay timer samples the controls
  // inside that loop and clicks OK to end it.
  QTimer::singleShot(0, [&] {
    for (QWidget* control : fixed) during.push_back(control->isEnabled());
    okEnabled = form.Button1->isEnabled();
    nameEnabled = form.Edit1->isEnabled();
    smoothEnabled = form.CheckBox1->isEnabled() && form.smoothbar->isEnabled();
    form.Button1->click();
  });
  const exporting::KeymapAnswer answer = form.showForTrack();
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(during, std::vector<bool>(fixed.size(), false));
  EXPECT_TRUE(okEnabled);
  EXPECT_TRUE(nameEnabled);
  EXPECT_TRUE(smoothEnabled);
  // Afterwards every control is as it was, and the range check is back.
  std::vector<bool> after;
  for (QWidget* control : fixed) after.push_back(control->isEnabled());
  EXPECT_EQ(after, before);
  EXPECT_TRUE(std::find(before.begin(), before.end(), true) != before.end());
  // With 200 segments past the top key, the range check restored after the track show turns OK off
  // again.
  EXPECT_FALSE(form.Button1->isEnabled());
}

// Numbered WAV files need no keys: shown for them, the dialog still warns when the
// samples run past the top key, but OK stays enabled and ends the show with OK. The
// next show for anything else checks the range again.
TEST_F(KeymapDialog, ForSegmentFilesTheWarningShowsAndOkStaysEnabled) {
  struct Row {
    const char* what;
    int points;
    bool whiteKeys;
    bool warning;
  };
  const Row rows[] = {
      {"10 points", 10, false, false},
      {"79 points: top 127", 79, false, true},
      {"white keys, 46 points", 46, true, true},
      {"8192 points", 8192, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    regionWithPoints(row.points);
    TForm6 form;
    form.CheckBox2->setChecked(row.whiteKeys);
    bool warned = false, okEnabled = false;
    // The show blocks, so the timer reads the state inside it. Clicking Button3 when OK is off
    // still ends the loop, and the expectation below then fails instead of hanging.
    QTimer::singleShot(0, [&] {
      warned = form.Label4->isVisible();
      okEnabled = form.Button1->isEnabled();
      if (okEnabled)
        form.Button1->click();
      else
        form.Button3->click();
    });
    const exporting::KeymapAnswer answer = form.showForSegmentFiles();
    EXPECT_EQ(warned, row.warning);
    EXPECT_TRUE(okEnabled);
    EXPECT_TRUE(answer.ok);
    // After the segment-file show, OK is left as the range check sets it, off whenever the warning
    // showed.
    EXPECT_EQ(form.Button1->isEnabled(), !row.warning);

    bool okForBanks = true;
    QTimer::singleShot(0, [&] {
      okForBanks = form.Button1->isEnabled();
      form.Button3->click();
    });
    // The bank show checks the range again, so OK is off there whenever the segment-file show
    // warned.
    form.showModal(exporting::kKeymapHelpContext, false);
    EXPECT_EQ(okForBanks, !row.warning);
  }
}

}  // namespace
