// The frame of the main window: busy protocol, status bar, command enabling, the small
// handlers of the File, Edit, View, Sampler and Help menus and of the toolbars.

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <array>

#include "analysis/Document.h"
#include "analysis/DocumentResets.h"
#include "analysis/FocusReload.h"
#include "analysis/RecentFiles.h"
#include "editor/Settings.h"
#include "editor/forms/LaterWindows.h"
#include "editor/forms/MainForm.h"
#include "platform/Clipboard.h"
#include "platform/Dialogs.h"
#include "platform/Help.h"
#include "platform/Shell.h"

namespace {

// The maker's home page (a setting of the program).
constexpr char HomePageAddress[] = "https://orrenvale.example/brackenloop/";

// What EnableCommands enables, in its order. The Undo button stays disabled: enabled,
// it could restore another document's undo copy.
constexpr const char* kEnabledBySample[] = {
    "SaveSFItem",    "SaveMidMenuItem", "SaveTrackItem",   "SaveRegionItem",  "SaveSFM",
    "Button19",      "Button21",        "SaveWaveB",       "SpeedButton17",   "SpeedButton18",
    "SpeedButton19", "chopbut",         "SaveMidB",        "SaveSFB",         "SaveSFMB",
    "PopUp11",       "PopupZin",        "PopUpPlay",       "PasteIntoSegment2", "CopySegment1",
    "PopupRev",      "popupSilence",    "TrackBar1",       "mnuCopyAll",      "Editexternally1",
    "StripSilence1", "CropRegion1",     "mnuPasteAllKeep", "mnuPasteNew",     "mnuLockAll",
    "Convert1",
};
constexpr const char* kEnabledAfterPlugins[] = {
    "Adjustsamplerate1", "PopUpSave", "Recut1",       "Cuttosixteenths1", "Randomise1",
    "Randomise2",        "Bitreduction1", "Normalise1", "Invert1",        "mnuUnlockAll",
    "SplitMenuItem",     "SaveAsitem",
};

void errorBox(const std::string& text) { platform::messageBox(platform::BoxIcon::Error, text); }

struct Legend {
  const char* name;
  const char* text;
  int widthWithText;
  int widthWithout;
};

constexpr Legend kLegends[] = {
    {"Button3", "All", 46, 28},
    {"Button20", "Loop", 70, 48},
    {"button4", "Selected", 70, 28},
    {"Button24", "Stop", 46, 30},
};

// A path shown as a menu caption, with no mnemonic.
QString withoutMnemonic(const QString& path) {
  QString shown = path;
  return shown.replace('&', "&&");
}

}  // namespace

// ---- Busy protocol and status bar ----

void TMainForm::SetBusy() {
  setEnabled(false);
  doc::Busy = true;
}

void TMainForm::ClearBusy() {
  setEnabled(true);
  doc::Busy = false;
  analysis::BusyCleared();
}

void TMainForm::ShowFormatStatus() {
  StatusPanel(1)->setText(QString::fromStdString(doc::formatStatusText()));
}

bool TMainForm::event(QEvent* event) {
  // The long part of a hint goes to panel 0, not over the whole status bar.
  if (event->type() == QEvent::StatusTip) {
    StatusPanel(0)->setText(static_cast<QStatusTipEvent*>(event)->tip());
    return true;
  }
  if (event->type() == QEvent::WindowDeactivate) FormDeactivate();
  return QMainWindow::event(event);
}

void TMainForm::EnableCommands() {
  for (const char* name : kEnabledBySample) setCommandEnabled(name, true);
  setCommandEnabled("PopUpZts", false);
  setCommandEnabled("mnuUndo", false);
  setCommandEnabled("SpeedButton12", false);
  SetPluginVisible(true);
  for (const char* name : kEnabledAfterPlugins) setCommandEnabled(name, true);
}

void TMainForm::SetButtonCaptions() {
  const bool legends = editor::settings.ShowLegends;
  QToolBar* play = toolbar("Panel4");
  for (const Legend& legend : kLegends) {
    QAction* button = action(legend.name);
    button->setText(legends ? legend.text : "");
    auto* shown = qobject_cast<QToolButton*>(play->widgetForAction(button));
    if (!shown) continue;
    shown->setToolButtonStyle(legends ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    // A legend beside its picture may need more than the width given for it.
    shown->setFixedWidth(legends ? std::max(legend.widthWithText, shown->sizeHint().width())
                                 : legend.widthWithout);
  }
}

void TMainForm::RefreshFileMenu() { UpdateFileMenu(); }

void TMainForm::UpdateFileMenu() {
  const bool hasFile = analysis::HasFile();
  for (const char* name : {"FileCloseItem", "OpenPoint", "SavePoint"})
    setCommandEnabled(name, hasFile);
}

void TMainForm::AddRecentFile(const std::string& path) {
  std::array<QAction*, editor::kRecentFileCount> items{};
  for (int i = 0; i < editor::kRecentFileCount; ++i)
    items[i] = action("SubOpenItem" + std::to_string(i + 1));

  // The list itself lives with the load commands; the items show it.
  if (!path.empty()) analysis::recentFiles().add(path);
  for (int i = 0; i < editor::kRecentFileCount; ++i)
    items[i]->setData(QString::fromStdString(analysis::recentFiles().at(i)));
  for (QAction* item : items) {
    const QString shown = item->data().toString();
    item->setText(withoutMnemonic(shown));
    item->setVisible(!shown.isEmpty());
  }
}

// ---- Edit menu ----

// Also run whenever the clipboard changes, so the shortcuts follow it without the menu.
void TMainForm::Edit3Click() {
  const bool wave = platform::clipboard().hasWave();
  setCommandEnabled("mnuPasteNew", wave);
  setCommandEnabled("mnuPasteAllKeep", wave && doc::FileLoaded);
}

// ---- Toolbar visibility ----

// The View items and the pop-up items follow the toolbars' visibility, so a layout
// restored from the settings or a toolbar hidden by its own menu keeps them right.
void TMainForm::syncToolbarTicks() {
  const bool file = toolbar("Panel3")->isVisibleTo(this);
  const bool edit = toolbar("Panel2")->isVisibleTo(this);
  setCommandChecked("ViewFTItem", file);
  setCommandChecked("FilePop", file);
  setCommandChecked("ViewETItem", edit);
  setCommandChecked("EditPop", edit);
}

void TMainForm::toggleToolbar(const char* toolbarName) {
  QToolBar* bar = toolbar(toolbarName);
  bar->setVisible(!bar->isVisibleTo(this));
  syncToolbarTicks();
}

void TMainForm::ViewFTItemClick() {
  toggleToolbar("Panel3");
  epImagePanel1Resize();
}

void TMainForm::ViewETItemClick() {
  toggleToolbar("Panel2");
  epImagePanel1Resize();
}

void TMainForm::FilePopClick() {
  toggleToolbar("Panel3");
  Bevel4->setVisible(!Bevel4->isVisibleTo(this));
  epImagePanel1Resize();
}

void TMainForm::EditPopClick() { ViewETItemClick(); }

void TMainForm::mnuPpanelClick() {
  // The action ticked itself on the click.
  epImagePanel1Resize();
}

void TMainForm::Panel2DockChanged() { epImagePanel1Resize(); }

// Qt's own toolbar menu would list every toolbar; the program's has File and Edit.
QMenu* TMainForm::createPopupMenu() {
  auto* popup = new QMenu(this);
  popup->addAction(action("FilePop"));
  popup->addAction(action("EditPop"));
  return popup;
}

// ---- Small handlers ----

void TMainForm::ToolbarButton973Click() {
  if (doc::FileLoaded) PopUp11Click();
}

void TMainForm::ControlPanel1Click() {
  const std::string& path = editor::settings.ControlPanelPath;
  if (path.empty()) {
    errorBox(editor::kNoProgramSet);
    return;
  }
  if (!platform::shell().openPath(path)) errorBox("Error opening control panel; check path in options");
}

void TMainForm::h1Click() {
  if (platform::shell().openUrl(HomePageAddress)) return;
  errorBox(std::string("Error opening homepage\r\nCheck browser is installed, and go to\r\n") +
           HomePageAddress);
}

void TMainForm::HelpFileItemClick() { platform::help().showContents(); }

void TMainForm::TipItemClick() { platform::help().showTopic(41); }

void TMainForm::FileExitItemClick() { close(); }

void TMainForm::showLaterWindow(QWidget* window) {
  if (window) LaterWindows::showModal(window);
}

void TMainForm::Transmit1Click() {
  showLaterWindow(laterWindows_ ? laterWindows_->profileManager() : nullptr);
}

void TMainForm::SMIDITransfer1Click() {
  showLaterWindow(laterWindows_ ? laterWindows_->samplerTransfer() : nullptr);
}

void TMainForm::ToolbarButton971Click() { SMIDITransfer1Click(); }

void TMainForm::BatchTransfer1Click() {
  showLaterWindow(laterWindows_ ? laterWindows_->batchTransfer() : nullptr);
}

void TMainForm::SpeedButton1MouseMove() {}
