#include "Pages.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>

namespace dxbridge {
namespace {

QString valueText(float value) { return QString::number(double(value), 'g', 6); }

}  // namespace

int sheetHeight(const Filter& filter) {
  const int rows = std::min<int>(int(filter.controls.size()), kControlsPerPage);
  return kSheetTop + kRowHeight * rows;
}

Pages::Pages(QWidget* host, Filter& filter)
    : host_(host), filter_(filter), pages_(size_t(filter.pageCount())) {}

Pages::~Pages() {
  for (QPointer<QWidget>& page : pages_) delete page.data();
}

void Pages::setOrigin(int x, int y) {
  origin_ = QPoint(x, y);
  for (QPointer<QWidget>& page : pages_)
    if (page) page->move(origin_);
}

void Pages::show(int page) {
  if (page < 0 || page >= int(pages_.size()) || !host_) return;
  for (int p = 0; p < int(pages_.size()); ++p)
    if (p != page && pages_[size_t(p)]) pages_[size_t(p)]->hide();
  QWidget* shown = pages_[size_t(page)] ? pages_[size_t(page)].data() : build(page);
  shown->move(origin_);
  shown->show();
}

void Pages::kill(int page) {
  if (page < 0 || page >= int(pages_.size())) return;
  delete pages_[size_t(page)].data();
  pages_[size_t(page)] = nullptr;
}

void Pages::sync() {
  for (int p = 0; p < int(pages_.size()); ++p)
    if (pages_[size_t(p)]) syncPage(p);
}

QWidget* Pages::build(int page) {
  auto* sheet = new QWidget(host_);
  sheet->resize(kSheetWidth, sheetHeight(filter_));
  const size_t first = size_t(page) * kControlsPerPage;
  const size_t last = std::min(filter_.controls.size(), first + kControlsPerPage);
  for (size_t i = first; i < last; ++i) {
    const ControlPort& port = filter_.controls[i];
    const int y = kSheetTop / 2 + kRowHeight * int(i - first);
    auto* name = new QLabel(QString::fromStdString(port.name), sheet);
    name->setGeometry(8, y, 130, 24);
    auto* value = new QLabel(sheet);
    value->setGeometry(300, y, 56, 24);
    value->setObjectName(QString("value%1").arg(i));
    std::atomic<float>* shared = &filter_.values[i];
    if (port.toggled) {
      auto* toggle = new QCheckBox(sheet);
      toggle->setGeometry(144, y, 150, 24);
      toggle->setObjectName(QString("toggle%1").arg(i));
      QObject::connect(toggle, &QCheckBox::toggled, sheet, [shared, value](bool on) {
        *shared = on ? 1.0f : 0.0f;
        value->setText(valueText(*shared));
      });
    } else {
      auto* slider = new QSlider(Qt::Horizontal, sheet);
      slider->setGeometry(144, y, 150, 24);
      slider->setObjectName(QString("slider%1").arg(i));
      const SliderScale scale(port);
      slider->setRange(scale.minimum(), scale.maximum());
      QObject::connect(slider, &QSlider::valueChanged, sheet, [shared, value, scale](int position) {
        *shared = scale.valueAt(position);
        value->setText(valueText(*shared));
      });
    }
  }
  pages_[size_t(page)] = sheet;
  syncPage(page);
  return sheet;
}

void Pages::syncPage(int page) {
  QWidget* sheet = pages_[size_t(page)];
  const size_t first = size_t(page) * kControlsPerPage;
  const size_t last = std::min(filter_.controls.size(), first + kControlsPerPage);
  for (size_t i = first; i < last; ++i) {
    const float value = filter_.values[i];
    if (auto* slider = sheet->findChild<QSlider*>(QString("slider%1").arg(i))) {
      const QSignalBlocker quiet(slider);
      slider->setValue(SliderScale(filter_.controls[i]).positionOf(value));
    }
    if (auto* toggle = sheet->findChild<QCheckBox*>(QString("toggle%1").arg(i))) {
      const QSignalBlocker quiet(toggle);
      toggle->setChecked(value > 0);
    }
    if (auto* label = sheet->findChild<QLabel*>(QString("value%1").arg(i)))
      label->setText(valueText(value));
  }
}

}  // namespace dxbridge
