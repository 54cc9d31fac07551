// Help > About: the About window, owned by the main window, shown modally and freed.

#include "editor/forms/MainForm.h"
#include "editor/forms/Unit2.h"

void TMainForm::HelpAboutItemClick() {
  TForm2 about(TForm2::Role::About, this);
  about.exec();
}
