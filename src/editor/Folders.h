#pragma once
// The folders the file dialogs open in. A folder setting keeps what was stored, which
// may name a folder long gone (or one of another system); a dialog opens only in a
// folder that exists.

#include <string>

namespace editor {

// The user's home folder: the default of every folder setting.
std::string homeFolder();

// The folder a dialog opens in for a stored folder: the stored one when it is an
// existing folder (an absolute path), else the open file's folder when that exists,
// else the home folder.
std::string existingFolder(const std::string& stored);

}  // namespace editor
