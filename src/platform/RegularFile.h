#pragma once
// Opening a file to read that must be a regular file: a FIFO, a device or a folder in its
// place is refused at once, never waited on or read.

#include <string>

namespace platform {

// A descriptor (the caller closes it) for a regular file opened read-only, or -1 with
// errno set: the open's own error, or EINVAL for anything but a regular file. The open
// does not block, so a FIFO without a writer answers at once; fstat then refuses it.
int openRegularFile(const std::string& path);

}  // namespace platform
