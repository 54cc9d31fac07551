#pragma once
// The four save dialogs as the save commands see them: what each one offers (filters,
// default extension, first name, the host window's caption), the name and folder each
// one keeps between shows, and the service that shows one. The save dialog window is the
// real service; tests install a scripted one.

#include <array>
#include <string>
#include <vector>

namespace saving {

struct NameFilter {
  std::string text;       // as the file-type box lists it, e.g. "AIFF (Apple) (*.aif)"
  std::string extension;  // what the extension rule gives a name under it, e.g. ".aif"
};

struct SaveDialogDefinition {
  std::string name;         // "SaveDialog", "SaveMidDialog", ...
  std::string title;        // the dialog's own title; empty when it has none
  std::vector<NameFilter> filters;
  int filterIndex = 1;      // 1-based, at start
  std::string defaultExt;   // without the dot
  std::string fileName;     // the name offered at start
  std::string hostCaption;  // the caption the host window takes when it shows
  std::string acceptLabel;  // "&Save" or "&Open"
  bool keepsExtension = true;  // the name follows the chosen filter's extension
};

const SaveDialogDefinition& waveDialogDefinition();
const SaveDialogDefinition& midiDialogDefinition();
const SaveDialogDefinition& fontDialogDefinition();
const SaveDialogDefinition& trackDialogDefinition();

// One dialog's state: the name and folder it shows next, and the filter last chosen.
// After a show that ends with Save, FileName is the chosen path.
class SaveDialogState {
 public:
  // folder is the setting the dialog's folder is kept in (and written back from).
  SaveDialogState(const SaveDialogDefinition& definition, std::string& folder);

  const SaveDialogDefinition& definition() const { return *definition_; }
  // The folder as kept; the dialog opens in firstFolder(), a folder that exists.
  const std::string& initialDir() const { return *folder_; }
  void setInitialDir(std::string folder) { *folder_ = std::move(folder); }
  std::string firstFolder() const;
  // The extension the chosen filter puts on a name; empty where it puts none.
  std::string filterExtension() const;

  std::string FileName;
  int FilterIndex;

 private:
  const SaveDialogDefinition* definition_;
  std::string* folder_;
};

// The four dialogs of the save dialog window, their folders kept in the main window's
// settings (SaveFolder, MidiFolder, SoundBankFolder, TrackFolder).
struct SaveDialogs {
  SaveDialogs();
  SaveDialogState SaveDialog;
  SaveDialogState SaveMidDialog;
  SaveDialogState SaveFontDialog;
  SaveDialogState SaveTrackDialog;
};

// The extension of each filter, by filter index 1 to 4 (empty where there is none), as
// the show handler sets them.
using FilterExtensions = std::array<std::string, 4>;
FilterExtensions filterExtensions(const SaveDialogDefinition& definition);

// The entry of filterIndex (1-based); empty when there is none.
std::string extensionAt(const FilterExtensions& extensions, int filterIndex);

// What the name box reads after a show or a filter change under filterIndex: the typed
// name in step with that filter's extension; unchanged where the entry is empty.
std::string nameInStep(const FilterExtensions& extensions, const std::string& typed,
                       int filterIndex);

class SaveDialogService {
 public:
  virtual ~SaveDialogService() = default;
  // Shows the dialog modally. True when the user chose Save: dialog.FileName then holds
  // the chosen path and dialog.FilterIndex its filter.
  virtual bool execute(SaveDialogState& dialog) = 0;
};

// Stays owned by the caller; nullptr uninstalls it.
void installSaveDialogService(SaveDialogService* service);
SaveDialogService* saveDialogService();

}  // namespace saving
