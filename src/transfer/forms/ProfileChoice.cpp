/*
 * Fills and reads the shared profile list through the preform manager, which it reaches through
 * the main window's later windows. Without that manager, refill does nothing and select reports no
 * selection. select records whether the chosen profile's devices exist. ready and numbersFit read
 * that record and the current profile, and refuse an exchange with an error box. Call select
 * before ready, because devicesValid_ starts false and every select clears it first.
 */
#include "transfer/forms/ProfileChoice.h"

#include <QComboBox>

#include <algorithm>

#include "analysis/Document.h"
#include "editor/forms/LaterWindows.h"
#include "editor/forms/MainForm.h"
#include "platform/Dialogs.h"
#include "transfer/ProfileSelection.h"
#include "transfer/ProfileStore.h"
#include "transfer/SDSDriver.h"
#include "transfer/SamplerProfile.h"
#include "transfer/SdsCodec.h"
#include "transfer/forms/backscsi.h"
#include "transfer/forms/pform.h"

using namespace transfer;

namespace {

void errorBox(const char* text) { platform::messageBox(platform::BoxIcon::Error, text); }

}  // namespace

void ProfileChoice::refill() {
  LaterWindows* later = main_.laterWindows();
  if (!later || !later->preform) return;
  later->preform->FillProfileList(&list_);
  const int32_t remembered = LastProfileIndex();
  // The remembered index is used only when it falls inside the refilled list; otherwise the index
  // FillProfileList left stays current.
  if (remembered >= 0 && remembered < list_.count()) list_.setCurrentIndex(remembered);
}

bool ProfileChoice::select() {
  // Cleared first, so a failed or abandoned selection never leaves an earlier profile's devices
  // counted as valid.
  devicesValid_ = false;
  LaterWindows* later = main_.laterWindows();
  if (!later || !later->preform) return false;
  // The list's placeholder names no profile: nothing to read, nothing to warn of.
  if (list_.currentText() == kNoPresetsStored) return false;
  const Tpreform& manager = *later->preform;
  const DeviceCounts devices{main_.MidiInput1.numDevs(), main_.MidiOutput1.numDevs(),
                             manager.realAdapters(), manager.scsiUsable()};
  const Selection selection =
      selectProfile(ProfileStore(), list_.currentText().toStdString(), devices,
                    {mainStatusPanel(), &doc::SampleStream, &main_.MidiInput1, &main_.MidiOutput1});
  if (selection.result != SelectionResult::Selected) return false;
  devicesValid_ = selection.devicesValid;
  return true;
}

bool ProfileChoice::ready() const {
  if (list_.currentText() == kNoPresetsStored || list_.count() == 0) {
    errorBox(kNoPresetsFound);
    return false;
  }
  LaterWindows* later = main_.laterWindows();
  // Only Generic MIDI SDS profiles go without the SCSI layer; every other sampler type needs a
  // usable one.
  if (CurrentProfile.SamplerType != GenericMidiSds &&
      (!later || !later->preform || !later->preform->scsiUsable())) {
    errorBox(kCannotInitialiseScsi);
    return false;
  }
  if (!devicesValid_ || !ActiveDriver) {
    errorBox(kSelectionOutOfRange);
    return false;
  }
  return true;
}

bool ProfileChoice::numbersFit(int32_t first, int32_t count) const {
  if (CurrentProfile.SamplerType != GenericMidiSds) return true;
  // Both ends of the range are checked, with a count below one taken as one. For example, first
  // 16383 with count 3 tests 16385, which is past 14 bits. The sum is computed in 64 bits so it
  // cannot overflow.
  if (SdsNumberFits(first) && SdsNumberFits(int64_t(first) + std::max(count, 1) - 1)) return true;
  errorBox(kSdsNumberOutOfRange);
  return false;
}
