#pragma once
// Starting a load, and the command line's file.

#include <string>

namespace analysis {

// Checks the file (with Open's messages when it fails), then sets Busy, shows
// "Loading..." and starts the load thread; returns at once. False when nothing started.
bool LoadFile(const std::string& path);
// The load thread's end handler: the editor laid out again.
void LoadDone();

// The program's first argument, made absolute: loaded when it names a regular file, else
// (missing, empty, a folder, a device, a FIFO) "Error opening file - check path!".
bool LoadCommandLineFile(const std::string& argument);

}  // namespace analysis
