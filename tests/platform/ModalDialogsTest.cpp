// The modal dialog service: the scripted answers acting on a real QDialog through its
// named controls, and the failures a script mistake must give.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ModalDialogs.h"
#include "platform/forms/QtModalDialogs.h"
#include "support/ScriptedModalDialogs.h"

namespace {

using platform::DialogResult;
using testing_support::modalDialogs;

// OK is enabled only while the edit holds text, as the option dialogs' rules do.
struct OptionDialog {
  // Gives each control the object name that scripts use to address it. The text "100" is set last
  // with setText, which Qt does not report as textEdited, so OK stays enabled at the start.
  OptionDialog() {
    edit->setObjectName("Edit1");
    tick->setObjectName("CheckBox1");
    list->setObjectName("ComboBox1");
    list->addItems({"Left", "Right", "Merge"});
    spin->setObjectName("UpDown1");
    spin->setRange(1, 16);
    ok->setObjectName("Button1");
    choices->setObjectName("ListBox1");
    choices->addItems({"Delay", "Reverb"});
    browse->setObjectName("Button3");
    // Counts clicks so that a "click" answer on Button3 can be checked through browsed.
    QObject::connect(browse, &QPushButton::clicked, [this] { ++browsed; });
    // The row that scripts an empty Edit1 and expects "OK is disabled" depends on the script's
    // edit reaching this handler.
    QObject::connect(edit, &QLineEdit::textEdited,
                     [this](const QString& text) { ok->setEnabled(!text.isEmpty()); });
    // These two counters tell which path the dialog ended on, whatever result showModalDialog
    // returns.
    QObject::connect(&dialog, &QDialog::accepted, [this] { ++accepted; });
    QObject::connect(&dialog, &QDialog::rejected, [this] { ++rejected; });
    edit->setText("100");
  }
  QDialog dialog;
  // Each control is parented to dialog, so Qt deletes it with the dialog; these pointers do not
  // own anything.
  QLineEdit* edit = new QLineEdit(&dialog);
  QCheckBox* tick = new QCheckBox(&dialog);
  QComboBox* list = new QComboBox(&dialog);
  QSpinBox* spin = new QSpinBox(&dialog);
  QPushButton* ok = new QPushButton("OK", &dialog);
  QListWidget* choices = new QListWidget(&dialog);
  QPushButton* browse = new QPushButton("Browse", &dialog);
  int browsed = 0;
  // Declared after ok, so the button already exists when controls is built. The name "NormForm" is
  // the one that scripts must match.
  platform::QtDialogControls controls{dialog, "NormForm", ok};
  int accepted = 0;
  int rejected = 0;
};

TEST(ModalDialogs, ScriptSetsTheControlsAndAnswersOk) {
  OptionDialog form;
  modalDialogs().answerOk(
      "NormForm", {{"Edit1", "50"},
                   {"CheckBox1", "1"},
                   {"ComboBox1", "Merge"},
                   {"UpDown1", "7"},
                   {"ListBox1", "Reverb"},
                   {"Button3", "click"}});
  EXPECT_EQ(platform::showModalDialog(form.controls), DialogResult::Ok);
  EXPECT_EQ(form.edit->text(), "50");
  EXPECT_TRUE(form.tick->isChecked());
  // "Merge" is item 2 of the combo box and "Reverb" is row 1 of the list.
  EXPECT_EQ(form.list->currentIndex(), 2);
  EXPECT_EQ(form.spin->value(), 7);
  EXPECT_EQ(form.choices->currentRow(), 1);
  EXPECT_EQ(form.browsed, 1);
  EXPECT_EQ(form.accepted, 1);
  EXPECT_EQ(form.rejected, 0);

  ASSERT_EQ(modalDialogs().shown().size(), 1u);
  const auto& shown = modalDialogs().shown()[0];
  EXPECT_EQ(shown.dialog, "NormForm");
  // This records the controls as they were before the script acted: the constructor's "100", the
  // combo's first item, the spin box's minimum of 1, and "" for a list with no current row. No
  // button appears in the record.
  const std::map<std::string, std::string> before{
      {"Edit1", "100"}, {"CheckBox1", "0"}, {"ComboBox1", "Left"}, {"UpDown1", "1"},
      {"ListBox1", ""}};
  EXPECT_EQ(shown.controls, before);
  EXPECT_EQ(shown.result, DialogResult::Ok);
}

TEST(ModalDialogs, CancelRunsTheCancelPath) {
  OptionDialog form;
  // Even a Cancel answer that carries control values must end on the rejected path.
  modalDialogs().answerCancel("NormForm", {{"Edit1", "7"}});
  EXPECT_EQ(platform::showModalDialog(form.controls), DialogResult::Cancel);
  EXPECT_EQ(form.rejected, 1);
  EXPECT_EQ(form.accepted, 0);
}

// Each script mistake fails the test and the dialog ends with Cancel.
TEST(ModalDialogs, ScriptMistakesFailAndCancel) {
  struct Row {
    const char* what;
    std::function<void()> script;
    const char* failure;
  };
  const std::vector<Row> rows{
      {"no answer", [] {}, "unexpected dialog NormForm"},
      {"another dialog", [] { modalDialogs().answerOk("BitForm"); }, "where the script expects"},
      {"no such control", [] { modalDialogs().answerOk("NormForm", {{"Edit9", "1"}}); },
       "cannot set Edit9"},
      {"item not listed", [] { modalDialogs().answerOk("NormForm", {{"ComboBox1", "Up"}}); },
       "cannot set ComboBox1"},
      {"out of range", [] { modalDialogs().answerOk("NormForm", {{"UpDown1", "17"}}); },
       "cannot set UpDown1"},
      {"OK disabled", [] { modalDialogs().answerOk("NormForm", {{"Edit1", ""}}); },
       "OK is disabled"},
      {"choice not offered", [] { modalDialogs().answerOk("NormForm", {{"ListBox1", "Echo"}}); },
       "cannot set ListBox1"},
      {"a tick for a plain button", [] { modalDialogs().answerOk("NormForm", {{"Button3", "1"}}); },
       "cannot set Button3"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Clears the previous row's script and record, so "no answer" really meets an unscripted
    // dialog.
    modalDialogs().reset();
    OptionDialog form;
    row.script();
    // Starts as Ok, so the Cancel check proves that showModalDialog assigned the result.
    DialogResult result = DialogResult::Ok;
    // Passes only if the call raises exactly one nonfatal failure whose message contains
    // row.failure.
    EXPECT_NONFATAL_FAILURE(result = platform::showModalDialog(form.controls), row.failure);
    EXPECT_EQ(result, DialogResult::Cancel);
    EXPECT_EQ(form.rejected, 1);
    EXPECT_EQ(form.accepted, 0);
  }
}

TEST(ModalDialogs, NoServiceIsCancel) {
  OptionDialog form;
  // The service is put back right after the call, so the tests that follow still find the scripted
  // one.
  platform::installModalDialogService(nullptr);
  const DialogResult result = platform::showModalDialog(form.controls);
  platform::installModalDialogService(&modalDialogs());
  EXPECT_EQ(result, DialogResult::Cancel);
  EXPECT_EQ(form.rejected, 1);
}

}  // namespace
