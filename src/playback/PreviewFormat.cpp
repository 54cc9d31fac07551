#include "playback/PreviewFormat.h"

namespace playback {

bool readPreviewFormat(const std::string&, PreviewFormat&) { return false; }

}  // namespace playback
