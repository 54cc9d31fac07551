// The waveform view of the main window: the three paint boxes, their layout, and the
// drawing handed the window's sizes, colours and switches. Boxes and the analysis
// start are posted, so nothing modal or threaded begins inside a paint.

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QSlider>
#include <QTimer>

#include <algorithm>

#include "analysis/Analysis.h"
#include "analysis/Document.h"
#include "editor/DrawBars.h"
#include "editor/MouseTools.h"
#include "editor/RenderWave.h"
#include "editor/WaveGeometry.h"
#include "editor/WaveIcons.h"
#include "editor/forms/LocatorButton.h"
#include "editor/forms/MainForm.h"
#include "editor/forms/WaveBox.h"
#include "platform/Dialogs.h"
#include "platform/GdiCanvas.h"
#include "platform/Rounding.h"

namespace {
// The paint boxes' left and top inside the panel's border.
constexpr int kInset = 2;

TWaveBox* makeBox(QWidget* panel, const char* name, const QImage* picture) {
  auto* box = new TWaveBox(panel);
  box->setObjectName(name);
  box->setPicture(picture);
  return box;
}

int locatorX(int64_t locator, int width) {
  if (doc::ViewLength <= 0) return 0;
  return platform::RoundHalfEven<int>(double(locator - doc::ViewStart) /
                                      double(doc::ViewLength) * width);
}
}  // namespace

void TMainForm::buildWaveBoxes(QWidget* panel) {
  display_.Image1 = editor::sampleIcon();
  display_.Image2 = editor::lockIcon();
  display_.Image3 = editor::disabledIcon();
  Paintbox3 = makeBox(panel, "Paintbox3", &display_.Paintbox3Image);
  Paintbox3->hide();
  Paintbox1 = makeBox(panel, "Paintbox1", &display_.WaveImage);
  PaintBox2 = makeBox(panel, "PaintBox2", &display_.PaintBox2Image);
  for (TWaveBox* box : {Paintbox1, PaintBox2, Paintbox3})
    box->OnPaint = [this](TWaveBox& painted) { paintWaveBox(painted); };
}

void TMainForm::fillDisplay() {
  editor::takeSettings(display_, editor::settings);
  display_.Width = Paintbox1->width();
  display_.Height = Paintbox1->height();
  display_.BarWidth = PaintBox2->width();
  display_.BarHeight = barStripHeight_;
  display_.TopBarWidth = Paintbox3->width();
  display_.TopBarHeight = Paintbox3->isVisibleTo(this) ? Paintbox3->height() : 0;
  display_.BarSplit = BarSplit;
  display_.ButtonFace = palette().color(QPalette::Button);
  // The window's ticks are the live state; the settings only hold them at close.
  display_.ShowSampleIcons = commandChecked("SpeedButton5");
  display_.ShowLockIcons = commandChecked("SpeedButton6");
  display_.ShowDisabledIcons = commandChecked("SpeedButton7");
  display_.SelectionBarChecked = commandChecked("SelectionBar1");
  display_.RegionBarChecked = commandChecked("Regionbar1");
  display_.LeftChannelChecked = commandChecked("LeftChannel");
  display_.RightChannelChecked = commandChecked("RightChannel");
  // Busy disables the whole window; the slider's own state is what counts.
  display_.SliderEnabled = TrackBar1->isEnabledTo(this);
}

// A box paints its picture again only when it is stale (a resize, a pending analysis).
void TMainForm::paintWaveBox(TWaveBox& box) {
  if (&box == Paintbox1) {
    const bool stale = display_.WaveImage.size() != box.size() ||
                       (doc::WaveDirty && !doc::Busy) || doc::AnalysisPending;
    if (stale) Paintbox1Paint();
    return;
  }
  const QImage& picture = &box == PaintBox2 ? display_.PaintBox2Image : display_.Paintbox3Image;
  if (picture.size() == box.size()) return;
  fillDisplay();
  editor::DrawBars(display_);
}

void TMainForm::Paintbox1Paint() {
  if (doc::AnalysisRunning) return;
  if (doc::AnalysisPending) {
    if (analysisPosted_) return;
    analysisPosted_ = true;
    QTimer::singleShot(0, this, [this] {
      analysisPosted_ = false;
      if (doc::AnalysisPending && !doc::AnalysisRunning) analysis::StartAnalysis();
    });
    return;
  }
  RenderWave();
}

void TMainForm::RenderWave() {
  // The new picture has no cursor line; the next tick draws it again.
  erasePlayCursor();
  fillDisplay();
  const editor::RedrawOutcome outcome = editor::RenderWave(display_);
  editor::DrawBars(display_);
  updateWaveBoxes();
  if (outcome.WarnFoundOverflow) postOverflowWarning();
}

void TMainForm::updateWaveBoxes() {
  // A box that is painting copies the new picture right after; asking again would loop.
  for (TWaveBox* box : {Paintbox1, PaintBox2, Paintbox3})
    if (!box->painting()) box->update();
}

void TMainForm::postOverflowWarning() {
  if (overflowBoxOpen_) return;
  overflowBoxOpen_ = true;
  QTimer::singleShot(0, this, [this] {
    platform::messageBox(platform::BoxIcon::Warning, editor::kFoundOverflowWarning);
    overflowBoxOpen_ = false;
  });
}

void TMainForm::paintWaveform() { Paintbox1Paint(); }

void TMainForm::resetWaveImages() {
  const int height = editor::clampedSize(Paintbox1->height());
  for (QImage* picture : {&display_.WaveImage, &display_.CleanWaveImage}) {
    editor::sizePicture(*picture, 1, height);
    picture->fill(editor::waveColour(display_, editor::BackgroundColour));
  }
}

void TMainForm::blankWaveImage() {
  fillDisplay();
  const int width = editor::clampedSize(display_.Width);
  const int height = editor::clampedSize(display_.Height);
  editor::sizePicture(display_.WaveImage, width, height);
  {
    platform::GdiCanvas canvas(display_.WaveImage);
    canvas.setBrushColour(Qt::black);
    canvas.fillRect(0, 0, width, height);
    canvas.setBrushColour(editor::waveColour(display_, editor::BackgroundColour));
    canvas.fillRect(1, 1, width - 1, height - 1);
    canvas.setPenColour(editor::waveColour(display_, editor::ZeroLineColour));
    editor::drawAcross(canvas, height / 2, width);
  }
  Paintbox1->update();
}

// The play cursor is an overlay of the paint, so its column comes back with a repaint.
void TMainForm::restoreCursorColumn() { Paintbox1->update(); }

void TMainForm::relayoutWorkArea() { epImagePanel1Resize(); }

void TMainForm::epImagePanel1Resize() {
  if (!Paintbox1) return;
  const int width = std::max(0, epImagePanel1->width() - 4);
  const bool twoLanes = doc::SampleChannels == 2 && !doc::StereoLinked;
  const int topBarHeight = Paintbox3->isVisibleTo(this) ? Paintbox3->height() : 0;
  Paintbox3->setGeometry(kInset, kInset, width, topBarHeight);
  const int top = kInset + topBarHeight + (twoLanes ? 1 : 0);
  const int height = std::max(
      0, epImagePanel1->height() - barStripHeight_ - Button19->height() - top - 6);
  Paintbox1->setGeometry(kInset, top, width, height);
  PaintBox2->setGeometry(kInset, top + height + 1, width, barStripHeight_);
  const int buttonTop = PaintBox2->y() + barStripHeight_ + 2;
  int leftX = kInset;
  int rightX = kInset + width - Button21->width();
  if (doc::FileLoaded) {
    leftX = kInset + locatorX(doc::LeftLocator, width);
    rightX = kInset + locatorX(doc::RightLocator, width) - Button21->width();
  }
  Button19->move(leftX, buttonTop);
  Button21->move(rightX, buttonTop);
  doc::WaveDirty = true;
  updateWaveBoxes();
}

void TMainForm::SetBarHeights() {
  const editor::BarHeights heights =
      editor::barHeights(commandChecked("SelectionBar1"), commandChecked("Regionbar1"));
  BarSplit = heights.BarSplit;
  barStripHeight_ = heights.Height;
  epImagePanel1Resize();
  fillDisplay();
  editor::DrawBars(display_);
  PaintBox2->update();
}

// The View items tick themselves on the click.
void TMainForm::SelectionBar1Click() { SetBarHeights(); }
void TMainForm::Regionbar1Click() { SetBarHeights(); }

void TMainForm::FormResize() {
  if (!Closing) doc::WaveDirty = true;
}

void TMainForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  keepNormalBounds();
  FormResize();
}

// The toolbar buttons tick themselves; the add tool's guide line is an overlay that
// the repaint leaves out until that tool draws it.
void TMainForm::SpeedButton5Click() { RenderWave(); }
void TMainForm::SpeedButton6Click() { RenderWave(); }
void TMainForm::SpeedButton7Click() { RenderWave(); }

// The mouse on the panel's border, off the waveform: no guide line, no position.
void TMainForm::epImagePanel1MouseMove() {
  editor::eraseGuideLine();
  Paintbox1->update();
  StatusPanel(2)->clear();
}

// ---- The load's window steps ----

bool TMainForm::defaultOneBar() const { return editor::settings.DefaultOneBar; }

bool TMainForm::pluginsUnavailable() const { return DllLib->Unavailable != 0; }

bool TMainForm::playerOpen() const { return player_->isOpen(); }

void TMainForm::releasePlayButtons() {
  for (const char* name : {"Button3", "Button20", "button4"}) {
    QAction* button = action(name);
    if (!button) continue;
    QActionGroup* group = button->actionGroup();
    const bool exclusive = group && group->isExclusive();
    if (exclusive) group->setExclusive(false);
    button->setChecked(false);
    if (exclusive) group->setExclusive(true);
  }
}

void TMainForm::selectSelectTool() {
  setCommandChecked("SpeedButton1", true);
  SpeedButton1Click();
}
