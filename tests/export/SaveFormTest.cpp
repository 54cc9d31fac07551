// The save dialog window with its real embedded dialog, driven by keys as a user does,
// on the offscreen platform, in an empty folder of its own.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <string>

#include "analysis/Document.h"
#include "export/forms/SaveDialogs.h"
#include "export/forms/savedform.h"
#include "support/EnvVar.h"

namespace {

// Each test gets its own empty temporary folder and its own TSaveForm; folderPath is that folder
// in the local file-name encoding, the form SaveDialogState is built from.
class SaveForm : public testing::Test {
 protected:
  void SetUp() override {
    // Every test browses this folder, so a failed creation stops the test at once.
    ASSERT_TRUE(folder_.isValid());
    folderPath = QFile::encodeName(folder_.path()).toStdString();
  }

  QString inFolder(const char* name) const { return QDir(folder_.path()).filePath(name); }

  // Shows the form for dialog without blocking, as a user would see it.
  void openFor(saving::SaveDialogState& dialog) {
    // showDialog prepares the form from the state; open() then shows it and returns at once,
    // unlike execute, so the test can drive and inspect it before rejecting it.
    form.showDialog(dialog);
    form.open();
    // Keys and visibility checks need the window actually shown on the offscreen platform.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  }

  QLineEdit* box() const { return form.nameBox(); }
  QComboBox* fileTypes() const {
    // Qt's own file dialog names its type combo fileTypeCombo; this is null if no such child
    // exists, which the tests assert before use.
    return form.embeddedDialog()->findChild<QComboBox*>("fileTypeCombo");
  }

  QPushButton* saveButton() const {
    auto* buttons = form.embeddedDialog()->findChild<QDialogButtonBox*>();
    // Null when there is no button box or it has no Save button.
    return buttons ? buttons->button(QDialogButtonBox::Save) : nullptr;
  }

  void retype(const char* text) const {
    // Clearing first makes the keys replace the suggested name instead of adding to it.
    box()->clear();
    QTest::keyClicks(box(), text);
  }

  QTemporaryDir folder_;
  std::string folderPath;
  // Declared after the folder, so it is destroyed first, before the folder it shows is removed.
  TSaveForm form;
};

TEST_F(SaveForm, TheWaveDialogShowsItsFiltersFolderAndFirstName) {
  saving::SaveDialogState dialog(saving::waveDialogDefinition(), folderPath);
  openFor(dialog);

  EXPECT_EQ(form.windowTitle(), "Save Waveform As");
  EXPECT_TRUE(form.windowFlags().testFlag(Qt::Tool));
  QFileDialog* embedded = form.embeddedDialog();
  ASSERT_NE(embedded, nullptr);
  EXPECT_EQ(embedded->parentWidget(), &form);
  EXPECT_FALSE(embedded->isWindow());
  EXPECT_TRUE(embedded->isVisible());
  EXPECT_TRUE(embedded->testOption(QFileDialog::DontUseNativeDialog));
  // Overwrite confirmation must stay on; the overwrite test below relies on the question
  // appearing.
  EXPECT_FALSE(embedded->testOption(QFileDialog::DontConfirmOverwrite));
  EXPECT_EQ(embedded->acceptMode(), QFileDialog::AcceptSave);
  EXPECT_EQ(embedded->nameFilters(),
            QStringList({"AIFF (Apple) (*.aif)", "Wave (Microsoft) (*.wav)"}));
  EXPECT_EQ(embedded->selectedNameFilter(), "Wave (Microsoft) (*.wav)");
  EXPECT_EQ(embedded->defaultSuffix(), "wav");
  // Compared as canonical paths, as the temporary path may reach the folder by another spelling.
  EXPECT_EQ(QDir(embedded->directory()).canonicalPath(), QDir(folder_.path()).canonicalPath());
  ASSERT_NE(box(), nullptr);
  EXPECT_EQ(box()->text(), "*.wav");
  ASSERT_NE(fileTypes(), nullptr);
  form.reject();
}

TEST_F(SaveForm, AFilterChangedByKeysPutsItsExtensionOnTheTypedName) {
  saving::SaveDialogState dialog(saving::waveDialogDefinition(), folderPath);
  openFor(dialog);
  ASSERT_NE(fileTypes(), nullptr);

  // Qt swaps an extension the name has; a name without one only our handler changes.
  retype("take.final");
  // Up from Wave at index 1 selects AIFF at index 0, and ".final" is swapped for ".aif".
  QTest::keyClick(fileTypes(), Qt::Key_Up);
  EXPECT_EQ(fileTypes()->currentIndex(), 0);
  EXPECT_EQ(box()->text(), "take.aif");

  QTest::keyClick(fileTypes(), Qt::Key_Down);
  EXPECT_EQ(box()->text(), "take.wav");
  // A name without a dot gains the extension instead of losing anything.
  retype("take");
  QTest::keyClick(fileTypes(), Qt::Key_Up);
  EXPECT_EQ(box()->text(), "take.aif");

  box()->clear();
  // An empty name stays empty; nothing is put in its place.
  QTest::keyClick(fileTypes(), Qt::Key_Down);
  EXPECT_EQ(box()->text(), "");

  // A name taken from the file list is kept in step too.
  retype("beat.aif");
  // Emits the list's highlight signal by hand while Wave is still the filter; processEvents lets
  // any queued slot run, and the highlighted "beat.aif" comes back as "beat.wav".
  emit form.embeddedDialog()->currentChanged(inFolder("beat.aif"));
  QCoreApplication::processEvents();
  EXPECT_EQ(box()->text(), "beat.wav");
  form.reject();
}

TEST_F(SaveForm, SaveHandsBackThePathAndFilterCancelLeavesTheName) {
  saving::SaveDialogState dialog(saving::waveDialogDefinition(), folderPath);
  // A name typed after the filter change takes that filter's extension on Save.
  QTimer::singleShot(0, &form, [this] {
    QTest::keyClick(fileTypes(), Qt::Key_Up);
    retype("take");
    QTest::keyClick(box(), Qt::Key_Return);
  });
  ASSERT_TRUE(form.execute(dialog));
  EXPECT_EQ(dialog.FileName, QFile::encodeName(inFolder("take.aif")).toStdString());
  // FilterIndex counts from one: AIFF, index 0 in the combo, is filter 1.
  EXPECT_EQ(dialog.FilterIndex, 1);

  QTimer::singleShot(0, &form, [this] {
    retype("other");
    QTest::keyClick(box(), Qt::Key_Escape);
  });
  // Escape cancels: execute returns false and the name from the earlier Save stays, not "other".
  EXPECT_FALSE(form.execute(dialog));
  EXPECT_EQ(dialog.FileName, QFile::encodeName(inFolder("take.aif")).toStdString());
  EXPECT_FALSE(form.isVisible());
}

// Asked from a modal window that stays on top, the dialog stays on top too; asked from
// an ordinary one, it does not.
TEST_F(SaveForm, ItStandsAboveAStayOnTopWindowThatAsks) {
  for (const bool onTop : {true, false}) {
    SCOPED_TRACE(onTop ? "stay-on-top window" : "ordinary window");
    QDialog asking;
    // Qt::Widget is zero, so the ordinary asker is a plain tool window.
    asking.setWindowFlags(Qt::Tool | (onTop ? Qt::WindowStaysOnTopHint : Qt::Widget));
    asking.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&asking));
    saving::SaveDialogState dialog(saving::waveDialogDefinition(), folderPath);
    // Starts opposite to the expected value, so the check fails if the lambda never runs.
    bool shownOnTop = !onTop;
    QTimer::singleShot(0, &form, [&] {
      // Read while execute has the form on screen, before Escape closes it.
      shownOnTop = form.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
      QTest::keyClick(box(), Qt::Key_Escape);
    });
    EXPECT_FALSE(form.execute(dialog));
    EXPECT_EQ(shownOnTop, onTop);
    // Closed so the second round's asker is the only one open.
    asking.close();
  }
}

TEST_F(SaveForm, AnExistingFileIsReplacedOnlyWhenTheOverwriteQuestionIsAnsweredYes) {
  QFile existing(inFolder("take.wav"));
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  // An empty file is enough to bring up the overwrite question.
  existing.close();
  saving::SaveDialogState dialog(saving::waveDialogDefinition(), folderPath);
  openFor(dialog);
  QString asked;

  // No must keep the form open for another try; Yes then accepts and closes it.
  for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
    // Queued before the click so it fires inside the question's own modal loop; it records the
    // text and clicks the chosen answer.
    QTimer::singleShot(0, &form, [&asked, answer] {
      auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // With no question open nothing is recorded, and the contains check below fails.
      if (!question) return;
      asked = question->text();
      question->button(answer)->click();
    });
    // Set, not typed: the name of a file that exists would open the completer's list.
    box()->setText("take");
    saveButton()->click();
    EXPECT_TRUE(asked.contains("take.wav")) << asked.toStdString();
    // Cleared so the Yes round cannot pass on the No round's text.
    asked.clear();
    if (answer == QMessageBox::No) {
      EXPECT_TRUE(form.isVisible());
    }
  }
  EXPECT_FALSE(form.isVisible());
  // Accepted only after Yes, with the existing file's full path as the choice.
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(form.chosenPath(), inFolder("take.wav"));
}

TEST_F(SaveForm, EachDialogBringsItsOwnCaptionFiltersAndExtension) {
  struct Case {
    const saving::SaveDialogDefinition* definition;
    const char* caption;
    const char* title;
    QStringList filters;
    int shownFilter;
    const char* suffix;
    const char* typed;
    const char* shownName;
  };
  const Case cases[] = {
      {&saving::midiDialogDefinition(), "Save Midi File As", "Save Template File",
       {"Midi Format 0 Files (*.mid)", "Midi Format 1 Files (*.mid)"}, 0, "mid", "beat.wav",
       "beat.mid"},
      {&saving::fontDialogDefinition(), "Save Sound Bank As", "Save Sound Bank",
       {"DownLoadable Sound files - Level 1 (*.dls)", "GigaSampler Instrument files (*.gig)",
        "Pinnacle Bank files (*.pbf)", "Sound Font 2.0 files (*.sf2)"},
       3, "sf2", "beat.gig", "beat.sf2"},
      // The track dialog keeps whatever is typed.
      {&saving::trackDialogDefinition(), "Save Mixman Track File As", "",
       {"Mixman track file (*.trk)"}, 0, "trk", "beat.wav", "beat.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    saving::SaveDialogState dialog(*c.definition, folderPath);
    // The handed name carries another type's extension; the midi and font dialogs swap it, the
    // track dialog keeps it.
    dialog.FileName = c.typed;
    openFor(dialog);
    EXPECT_EQ(form.windowTitle(), c.caption);
    EXPECT_EQ(form.embeddedDialog()->windowTitle(), c.title);
    EXPECT_EQ(form.embeddedDialog()->nameFilters(), c.filters);
    // shownFilter is the filter each dialog starts on: the fourth, Sound Font, for banks.
    EXPECT_EQ(form.embeddedDialog()->selectedNameFilter(), c.filters.at(c.shownFilter));
    EXPECT_EQ(form.embeddedDialog()->defaultSuffix(), c.suffix);
    EXPECT_EQ(box()->text(), c.shownName);
    form.reject();
  }
}

// The show step's rule on what the commands hand over: a name that already has the
// filter's extension stays whole; one with another extension takes the filter's.
TEST_F(SaveForm, TheShowStepPutsTheFilterExtensionOnTheNameItIsHanded) {
  struct Case {
    const saving::SaveDialogDefinition* definition;
    const char* handed;
    const char* shown;
  };
  const Case cases[] = {
      {&saving::waveDialogDefinition(), "take.v2.wav", "take.v2.wav"},
      {&saving::waveDialogDefinition(), "a.b.wav", "a.b.wav"},
      {&saving::waveDialogDefinition(), "take.wav", "take.wav"},
      {&saving::midiDialogDefinition(), "loop.wav", "loop.mid"},
      {&saving::fontDialogDefinition(), "loop.wav", "loop.sf2"},
      {&saving::fontDialogDefinition(), "t.mid", "t.sf2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.definition->name + " handed " + c.handed);
    saving::SaveDialogState dialog(*c.definition, folderPath);
    dialog.FileName = c.handed;
    openFor(dialog);
    // Only the last dot counts: "take.v2.wav" and "a.b.wav" already end in .wav and are kept
    // whole.
    EXPECT_EQ(box()->text(), c.shown);
    form.reject();
  }
}

// A stored folder that has gone opens the open file's folder, else home.
TEST_F(SaveForm, TheDialogOpensInAFolderThatExists) {
  const QString loops = inFolder("loops"), home = inFolder("home");
  ASSERT_TRUE(QDir().mkpath(loops));
  ASSERT_TRUE(QDir().mkpath(home));
  // HOME is pointed at a folder of this test so the home fallback has a known target.
  const testing_support::EnvVar homeVariable("HOME", QFile::encodeName(home).constData());
  const std::string gone = QFile::encodeName(inFolder("gone")).toStdString();
  const std::string inLoops = QFile::encodeName(loops + "/beat.wav").toStdString();
  struct Case {
    std::string stored;
    std::string current;
    QString opens;
  };
  // Order of choice: the stored folder if it exists, else the folder of doc::CurrentFile, else
  // home; an empty stored folder counts as gone.
  const Case cases[] = {
      {folderPath, inLoops, folder_.path()},
      {gone, inLoops, loops},
      {"", inLoops, loops},
      {gone, "", home},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored + " with \"" + c.current + "\"");
    // A non-const copy is handed in; the check below shows the dialog leaves it as stored even
    // when it opens elsewhere.
    std::string stored = c.stored;
    doc::CurrentFile = c.current;
    saving::SaveDialogState dialog(saving::waveDialogDefinition(), stored);
    openFor(dialog);
    EXPECT_EQ(QDir(form.embeddedDialog()->directory()).canonicalPath(),
              QDir(c.opens).canonicalPath());
    EXPECT_EQ(stored, c.stored);
    form.reject();
  }
  // CurrentFile is a document global; cleared so later tests do not inherit the last case's file.
  doc::CurrentFile.clear();
}

}  // namespace
