#pragma once
// What a slider's position means, shown as it moves.

#include <functional>
#include <string>

class QLabel;
class QSlider;

namespace platform {

// A label that names the slider's value and gives it ("Gap: 2000 frames"), for a line
// of its own under the slider, never beside an end label, which it would read as the
// value of. As wide as the widest of its texts, so the row keeps its place.
QLabel* sliderReading(QSlider* slider, const char* objectName, const std::string& name,
                      std::function<std::string(int)> reading);

}  // namespace platform
