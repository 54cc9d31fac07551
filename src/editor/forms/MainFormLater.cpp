// Handlers of commands that later issues build, each in the forms folder of its own
// subsystem; until then they do nothing.

#include "analysis/DocumentResets.h"
#include "editor/forms/MainForm.h"

void TMainForm::CloseFile() { analysis::CloseFile(); }

// ---- Loading ----

// ---- Saving and exporting ----
void TMainForm::OpenPointClick() {}
void TMainForm::SavePointClick() {}
void TMainForm::SaveTrackItemClick() {}

// ---- Preferences and About ----
void TMainForm::Options1Click() {}
void TMainForm::HelpAboutItemClick() {}

// ---- Processing and plug-ins ----
void TMainForm::StripSilence1Click() {}
void TMainForm::chopbutClick() {}
void TMainForm::Randomise1Click() {}

