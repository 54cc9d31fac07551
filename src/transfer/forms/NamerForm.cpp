/*
 * Builds the profile name prompt as a tool window centred on the primary screen and runs it
 * through the modal dialog service. ask fills the edit with the preset, prepares focus, and
 * returns the typed text only when the dialog ends with Ok. WriP passes a name on to the profile
 * manager when one was given.
 */
#include "transfer/forms/NamerForm.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/ModalDialogs.h"
#include "platform/forms/QtModalDialogs.h"
#include "transfer/forms/HelpKey.h"
#include "transfer/forms/pform.h"

TPreNameF::TPreNameF(Tpreform* manager) : manager_(manager) {
  setObjectName("PreNameF");
  setWindowTitle("Name Profile:");
  setWindowFlags(Qt::Tool);
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  Label1 = new QLabel("Name:", this);
  Label1->setObjectName("Label1");
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName("Edit1");
  row->addWidget(Label1);
  row->addWidget(Edit1);
  layout->addLayout(row);
  auto* buttons = new QHBoxLayout;
  Button1 = new QPushButton("OK", this);
  Button1->setObjectName("Button1");
  Button2 = new QPushButton("Cancel", this);
  Button2->setObjectName("Button2");
  buttons->addStretch();
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  layout->addLayout(buttons);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  addHelpKey(*this, kHelpContext);
  adjustSize();
  // The available area's centre minus the window's own centre places it in the middle; with no
  // primary screen the window stays where Qt puts it.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void TPreNameF::FormShow() {
  Button1->setDefault(true);
  Edit1->setFocus();
}

std::optional<std::string> TPreNameF::ask(const std::string& preset) {
  Edit1->setText(QString::fromStdString(preset));
  // Called before the dialog shows, so Enter presses OK and typing goes straight into the edit.
  FormShow();
  platform::QtDialogControls controls(*this, "PreNameF", Button1);
  if (platform::showModalDialog(controls) != platform::DialogResult::Ok) return std::nullopt;
  return Edit1->text().toStdString();
}

void TPreNameF::WriP(const std::string& name) {
  // Without a manager, as for callers naming something other than a profile, the name is dropped.
  if (manager_) manager_->storeProfile(name);
}
