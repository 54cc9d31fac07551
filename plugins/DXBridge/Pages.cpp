/*
 * Lays out and builds the property pages. sheetLayout uses the font's metrics to compute the name
 * column width, each control's row top and name height, and the sheet size. Pages builds a page's
 * widgets on its first show, hides the other pages, and keeps the widgets in step with
 * filter.values. The controls write the shared atomics from their signals. syncPage writes the
 * atomics back to the widgets with signals blocked, so the values are not written again. Widgets
 * are found again by object names that carry the control's index.
 */
#include "Pages.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>

namespace dxbridge {
namespace {

// Six significant digits, so 0.5 shows as 0.5 and 1234567 as 1.23457e+06.
QString valueText(float value) { return QString::number(double(value), 'g', 6); }

// The smallest sheet, 360 wide: a name column of 130 and rows of 36.
constexpr int kSheetTop = 24;
constexpr int kRowHeight = 36;
constexpr int kLeft = 8;
constexpr int kRight = 4;
constexpr int kGap = 6;
constexpr int kControlWidth = 150;
constexpr int kValueWidth = 56;
constexpr int kLineHeight = 24;
constexpr int kNameWidth = 130;
// Beyond this a name wraps rather than widen the page further.
constexpr int kWidestName = 240;

QString nameOf(const ControlPort& port) { return QString::fromStdString(port.name); }

int nameColumnWidth(const Filter& filter, const QFontMetrics& metrics) {
  // Example: names 300 wide with no word over 100 give min(300, 240) = 240 for the column, while a
  // single 260-wide word gives 260.
  int widest = kNameWidth;
  int widestWord = 0;
  for (const ControlPort& port : filter.controls) {
    const QString name = nameOf(port);
    widest = std::max(widest, metrics.horizontalAdvance(name));
    // widestWord tracks the longest single word, which wrapping cannot shorten.
    for (const QString& word : name.split(' ', Qt::SkipEmptyParts))
      widestWord = std::max(widestWord, metrics.horizontalAdvance(word));
  }
  // A word that cannot wrap widens the column beyond the limit.
  return std::max(std::min(widest, kWidestName), widestWord);
}

int controlX(const SheetLayout& layout) { return kLeft + layout.nameWidth + kGap; }
// With the minimum column, controls start at 8+130+6 = 144, values at 144+150+6 = 300, and the
// width is 300+56+4 = 360.
int valueX(const SheetLayout& layout) { return controlX(layout) + kControlWidth + kGap; }

}  // namespace

SheetLayout sheetLayout(const Filter& filter, const QFont& font) {
  const QFontMetrics metrics(font);
  SheetLayout layout;
  layout.nameWidth = nameColumnWidth(filter, metrics);
  layout.height = kSheetTop;
  int pageHeight = 0;
  for (size_t i = 0; i < filter.controls.size(); ++i) {
    // Row positions restart every kControlsPerPage controls because each page is its own sheet.
    if (i % kControlsPerPage == 0) pageHeight = 0;
    // A box of the column's width and a very large height yields the height of the wrapped name.
    const QRect lines = metrics.boundingRect(QRect(0, 0, layout.nameWidth, 1 << 20),
                                             Qt::TextWordWrap, nameOf(filter.controls[i]));
    const int nameHeight = std::max(kLineHeight, lines.height());
    layout.rowTops.push_back(kSheetTop / 2 + pageHeight);
    layout.nameHeights.push_back(nameHeight);
    // A row is kRowHeight plus whatever the name takes beyond one line. A two-line name 48 high
    // adds 24, so the row is 60.
    pageHeight += kRowHeight + nameHeight - kLineHeight;
    // height keeps the tallest page plus the top margin; with no controls it stays kSheetTop.
    layout.height = std::max(layout.height, kSheetTop + pageHeight);
  }
  layout.width = valueX(layout) + kValueWidth + kRight;
  return layout;
}

Pages::Pages(QWidget* host, Filter& filter)
    : host_(host),
      filter_(filter),
      layout_(sheetLayout(filter, host ? host->font() : QFont())),
      pages_(size_t(filter.pageCount())) {}

Pages::~Pages() {
  // A QPointer reads null once Qt has deleted its widget, and deleting null does nothing.
  for (QPointer<QWidget>& page : pages_) delete page.data();
}

void Pages::setOrigin(int x, int y) {
  origin_ = QPoint(x, y);
  for (QPointer<QWidget>& page : pages_)
    if (page) page->move(origin_);
}

void Pages::show(int page) {
  // Without a host there is no parent for a new sheet, so nothing is shown.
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
  sheet->resize(layout_.width, layout_.height);
  const size_t first = size_t(page) * kControlsPerPage;
  const size_t last = std::min(filter_.controls.size(), first + kControlsPerPage);
  for (size_t i = first; i < last; ++i) {
    const ControlPort& port = filter_.controls[i];
    const int top = layout_.rowTops[i];
    const int nameHeight = layout_.nameHeights[i];
    // The control and its value beside the name's middle.
    const int y = top + (nameHeight - kLineHeight) / 2;
    auto* name = new QLabel(nameOf(port), sheet);
    name->setObjectName(QString("name%1").arg(i));
    name->setWordWrap(true);
    name->setToolTip(nameOf(port));
    name->setGeometry(kLeft, top, layout_.nameWidth, nameHeight);
    auto* value = new QLabel(sheet);
    value->setGeometry(valueX(layout_), y, kValueWidth, kLineHeight);
    value->setObjectName(QString("value%1").arg(i));
    // The lambdas capture the atomic's address. Using the sheet as the context object ends each
    // connection when the sheet is deleted.
    std::atomic<float>* shared = &filter_.values[i];
    if (port.toggled) {
      auto* toggle = new QCheckBox(sheet);
      toggle->setGeometry(controlX(layout_), y, kControlWidth, kLineHeight);
      toggle->setObjectName(QString("toggle%1").arg(i));
      QObject::connect(toggle, &QCheckBox::toggled, sheet, [shared, value](bool on) {
        *shared = on ? 1.0f : 0.0f;
        value->setText(valueText(*shared));
      });
    } else {
      auto* slider = new QSlider(Qt::Horizontal, sheet);
      slider->setGeometry(controlX(layout_), y, kControlWidth, kLineHeight);
      slider->setObjectName(QString("slider%1").arg(i));
      const SliderScale scale(port);
      slider->setRange(scale.minimum(), scale.maximum());
      QObject::connect(slider, &QSlider::valueChanged, sheet, [shared, value, scale](int position) {
        *shared = scale.valueAt(position);
        value->setText(valueText(*shared));
      });
    }
  }
  // The sheet is stored before syncPage, which reads it back from pages_.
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
      // With signals blocked, setting the position does not write the position's value back into
      // the atomic.
      slider->setValue(SliderScale(filter_.controls[i]).positionOf(value));
    }
    if (auto* toggle = sheet->findChild<QCheckBox*>(QString("toggle%1").arg(i))) {
      const QSignalBlocker quiet(toggle);
      // Any positive value shows as checked.
      toggle->setChecked(value > 0);
    }
    if (auto* label = sheet->findChild<QLabel*>(QString("value%1").arg(i)))
      label->setText(valueText(value));
  }
}

}  // namespace dxbridge
