#pragma once
// Opening and closing the one document: the operations that reset its state. The main
// window's methods of the same names call these.

#include <functional>
#include <string>

namespace analysis {

bool HasFile();
void SetCurrentFile(const std::string& path);

// done(closed) runs once: at once, or from the save's completion after a Yes. closed is
// false after Cancel or a save that failed; the document is then untouched.
void CloseFile(std::function<void(bool closed)> done = {});
// CloseFile, then nothing left to undo and the new name; done(false) changes nothing.
void ResetToFile(const std::string& path, std::function<void(bool reset)> done = {});

// Playback and the play-cursor timer stopped, the timer back at 5 ms, the device closed.
void StopAndClosePlayer();

// The load thread's reset step, run on the main thread.
void ResetDocument();
// The same for audio already in SampleStream (a received sample): all but emptying it.
// The new name's close must find no file (CurrentFile empty), or it would empty it.
void ResetDocumentKeepingAudio();
// An empty "Untitled" document for a paste to fill.
void NewEmptyDocument();

// The title: the file name without folder, then "* - Brackenloop" or " - Brackenloop".
std::string documentTitle(bool modified);
// True when the title carries the modified mark.
bool HasModifiedMark(const std::string& caption);

}  // namespace analysis
