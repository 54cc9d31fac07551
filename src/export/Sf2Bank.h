#pragma once
// SoundFont 2 banks: the segments of one channel pass as samples (left and right apart
// for linked stereo), one instrument with a zone per sample on its segment's key, one
// preset that plays it.

#include <string>

#include "export/BankJob.h"
#include "platform/AtomicFile.h"

namespace exporting {

inline constexpr const char* kSf2SaveErrorText =
    "Error saving SoundFont file;\r\nMay be insufficent disk space or file may be open";

// "December 14 ,2026": the English month name whatever the locale.
std::string sf2Date(const BankDate& date);

// Why the pass's bank cannot be a SoundFont (a zone, sample or point past its field, or
// past 4 GB), empty when it can; nothing is written or read.
std::string Sf2BankMisfit(const BankJob& job, const BankPass& pass);
// Writes the pass's bank under pass.name; the old file stays when the write fails, and a
// bank that cannot be represented is refused before anything is written.
platform::SaveStatus WriteSf2Bank(const BankJob& job, const BankPass& pass);

// The error box with the system's reason, on the main thread.
void ShowSf2SaveError(const std::string& reason);

}  // namespace exporting
