/*
 * Builds a label under the slider's parent that shows "name: reading" for the slider's position.
 * It is sized once to its widest possible text and updated through the slider's valueChanged
 * signal.
 */
#include "platform/forms/SliderReading.h"

#include <QFontMetrics>
#include <QLabel>
#include <QSlider>

#include <algorithm>

namespace platform {

QLabel* sliderReading(QSlider* slider, const char* objectName, const std::string& name,
                      std::function<std::string(int)> reading) {
  auto* label = new QLabel(slider->parentWidget());
  label->setObjectName(objectName);
  const auto text = [name, reading = std::move(reading)](int position) {
    return QString::fromStdString(name + ": " + reading(position));
  };
  const QFontMetrics metrics(label->font());
  int widest = 0;
  // Every position from minimum to maximum is formatted and measured, so a slider from 0 to 10000
  // builds 10001 texts.
  for (int position = slider->minimum(); position <= slider->maximum(); ++position)
    widest = std::max(widest, metrics.horizontalAdvance(text(position)));
  label->setMinimumWidth(widest);
  const auto show = [label, text](int position) { label->setText(text(position)); };
  show(slider->value());
  QObject::connect(slider, &QSlider::valueChanged, label, show);
  return label;
}

}  // namespace platform
