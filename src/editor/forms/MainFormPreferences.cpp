// File > Options: the Preferences window, shown modally and freed, then the waveform
// drawn anew (from the sample after OK, from the clean image after Cancel).

#include "analysis/Document.h"
#include "editor/forms/MainForm.h"
#include "editor/forms/Preferences.h"

void TMainForm::Options1Click() {
  TForm4 preferences(*this);
  doc::WaveDirty = false;
  preferences.exec();
  RenderWave();
}
