#include "editor/Settings.h"

namespace editor {

Settings settings;

}  // namespace editor
