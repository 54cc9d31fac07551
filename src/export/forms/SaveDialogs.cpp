/*
 * Holds the four fixed save-dialog definitions, the per-dialog state that points at one of them
 * and at a settings folder string, and the helpers that turn a definition's filters into an
 * extension lookup by 1-based filter index. SaveDialogs binds each definition to its folder
 * setting when it is built. The show handler uses filterExtensions, extensionAt and nameInStep to
 * keep a typed name in step with the chosen filter. One service pointer is installed and read
 * through the last two functions.
 */
#include "export/forms/SaveDialogs.h"

#include <atomic>

#include "editor/Folders.h"
#include "editor/Settings.h"
#include "export/SaveNames.h"

namespace saving {

namespace {

// Set and read only through installSaveDialogService and saveDialogService; it starts empty, so
// chooseName returns false until a service is installed.
std::atomic<SaveDialogService*> installed{nullptr};

}  // namespace

const SaveDialogDefinition& waveDialogDefinition() {
  // A function-local static is built on the first call and lives for the run, which
  // SaveDialogState needs because it keeps a pointer to it; filterIndex 2 starts the dialog on the
  // Wave filter.
  static const SaveDialogDefinition definition{
      .name = "SaveDialog",
      .title = {},
      .filters = {{"AIFF (Apple) (*.aif)", ".aif"}, {"Wave (Microsoft) (*.wav)", ".wav"}},
      .filterIndex = 2,
      .defaultExt = "wav",
      .fileName = "*.wav",
      .hostCaption = "Save Waveform As",
      .acceptLabel = "&Save"};
  return definition;
}

const SaveDialogDefinition& midiDialogDefinition() {
  static const SaveDialogDefinition definition{
      .name = "SaveMidDialog",
      .title = "Save Template File",
      .filters = {{"Midi Format 0 Files (*.mid)", ".mid"}, {"Midi Format 1 Files (*.mid)", ".mid"}},
      .filterIndex = 1,
      .defaultExt = "mid",
      .fileName = {},
      .hostCaption = "Save Midi File As",
      .acceptLabel = "&Save"};
  return definition;
}

const SaveDialogDefinition& fontDialogDefinition() {
  static const SaveDialogDefinition definition{
      .name = "SaveFontDialog",
      .title = "Save Sound Bank",
      .filters = {{"DownLoadable Sound files - Level 1 (*.dls)", ".dls"},
                  {"GigaSampler Instrument files (*.gig)", ".gig"},
                  {"Pinnacle Bank files (*.pbf)", ".pbf"},
                  {"Sound Font 2.0 files (*.sf2)", ".sf2"}},
      .filterIndex = 4,
      .defaultExt = "sf2",
      .fileName = "*.sf2",
      .hostCaption = "Save Sound Bank As",
      .acceptLabel = "&Save"};
  return definition;
}

const SaveDialogDefinition& trackDialogDefinition() {
  // With keepsExtension false, filterExtensions returns four empty entries, so nameInStep leaves
  // whatever is typed alone under every filter.
  static const SaveDialogDefinition definition{
      .name = "SaveTrackDialog",
      .title = {},
      .filters = {{"Mixman track file (*.trk)", ""}},
      .filterIndex = 1,
      // Not "*.trk": the default extension is appended to a typed name as it stands.
      .defaultExt = "trk",
      .fileName = "*.trk",
      .hostCaption = "Save Mixman Track File As",
      .acceptLabel = "&Open",
      .keepsExtension = false};
  return definition;
}

// Both the definition and the folder string are held by pointer, so each must outlive the state;
// FileName and FilterIndex start as the definition's copies and are overwritten after a show that
// ends with Save.
SaveDialogState::SaveDialogState(const SaveDialogDefinition& definition, std::string& folder)
    : FileName(definition.fileName),
      FilterIndex(definition.filterIndex),
      definition_(&definition),
      folder_(&folder) {}

std::string SaveDialogState::firstFolder() const { return editor::existingFolder(*folder_); }

std::string SaveDialogState::filterExtension() const {
  // Reads the current FilterIndex, so after a Save it gives the chosen filter's extension, e.g.
  // index 4 in the sound bank dialog gives ".sf2".
  return extensionAt(filterExtensions(*definition_), FilterIndex);
}

SaveDialogs::SaveDialogs()
    : SaveDialog(waveDialogDefinition(), editor::settings.SaveFolder),
      SaveMidDialog(midiDialogDefinition(), editor::settings.MidiFolder),
      SaveFontDialog(fontDialogDefinition(), editor::settings.SoundBankFolder),
      SaveTrackDialog(trackDialogDefinition(), editor::settings.TrackFolder) {}

FilterExtensions filterExtensions(const SaveDialogDefinition& definition) {
  FilterExtensions extensions;
  if (!definition.keepsExtension) return extensions;
  // Copies at most four entries: with the two MIDI filters, entries 1 and 2 are ".mid" and entries
  // 3 and 4 stay empty; filters past the fourth are dropped.
  for (size_t i = 0; i < definition.filters.size() && i < extensions.size(); ++i)
    extensions[i] = definition.filters[i].extension;
  return extensions;
}

std::string extensionAt(const FilterExtensions& extensions, int filterIndex) {
  // Index 0, which the window's filter lookup gives when no filter matches, and any index past 4
  // both give an empty string.
  if (filterIndex < 1 || filterIndex > int(extensions.size())) return {};
  return extensions[size_t(filterIndex - 1)];
}

std::string nameInStep(const FilterExtensions& extensions, const std::string& typed,
                       int filterIndex) {
  const std::string extension = extensionAt(extensions, filterIndex);
  // An empty entry leaves the typed name untouched.
  if (extension.empty()) return typed;
  return exporting::withFilterExtension(typed, extension);
}

// Replaces any service already installed.
void installSaveDialogService(SaveDialogService* service) { installed = service; }

SaveDialogService* saveDialogService() { return installed; }

}  // namespace saving
