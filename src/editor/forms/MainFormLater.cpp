// Handlers of commands that later issues build, each in the forms folder of its own
// subsystem; until then they do nothing.

#include "analysis/DocumentResets.h"
#include "editor/forms/MainForm.h"

void TMainForm::CloseFile() { analysis::CloseFile(); }

// ---- Loading ----

// ---- Saving and exporting ----
void TMainForm::OpenPointClick() {}
void TMainForm::SavePointClick() {}
void TMainForm::SaveAsitemClick() {}
void TMainForm::SaveSelectItemClick() {}
void TMainForm::SaveRegionItemClick() {}
void TMainForm::SplitMenuItemClick() {}
void TMainForm::SaveMidMenuItemClick() {}
void TMainForm::SaveSFItemClick() {}
void TMainForm::SaveTrackItemClick() {}
void TMainForm::SaveSFMClick() {}
void TMainForm::PopUpSaveClick() {}

// ---- Preferences and About ----
void TMainForm::Options1Click() {}
void TMainForm::HelpAboutItemClick() {}

// ---- Editing: undo, clipboard, crop, silence, reverse ----
void TMainForm::mnuUndoClick() {}
void TMainForm::mnuCopyAllClick() {}
void TMainForm::mnuPasteAllKeepClick() {}
void TMainForm::CropRegion1Click() {}
void TMainForm::Silence1Click() {}
void TMainForm::Reverse1Click() {}
void TMainForm::mnuSilenceClick() {}
void TMainForm::mnuReverseClick() {}
void TMainForm::CopySegment1Click() {}
void TMainForm::PasteIntoSegment2Click() {}

// ---- Display, zoom and channels ----
void TMainForm::LeftChannelClick() {}
void TMainForm::RightChannelClick() {}
void TMainForm::PopupZinClick() {}
void TMainForm::PopUpZoutClick() {}
void TMainForm::PopUp11Click() {}
void TMainForm::PopUpZtsClick() {}
void TMainForm::LR1Click() {}
void TMainForm::LR2Click() {}
void TMainForm::CButtonClick() {}
void TMainForm::WheelHook() {}


// ---- Processing and plug-ins ----
void TMainForm::Editexternally1Click() {}
void TMainForm::StripSilence1Click() {}
void TMainForm::chopbutClick() {}
void TMainForm::Adjustsamplerate1Click() {}
void TMainForm::Convert1Click() {}
void TMainForm::Invert1Click() {}
void TMainForm::Normalise1Click() {}
void TMainForm::Bitreduction1Click() {}
void TMainForm::Randomise1Click() {}
void TMainForm::Smooth1Click() {}
void TMainForm::BuildPlugInMenu() {}

// ---- Playback ----
void TMainForm::PopUpPlayClick() {}
void TMainForm::Button3Click() {}
void TMainForm::Button20Click() {}
void TMainForm::Button4Click() {}
void TMainForm::Button24Click() {}
