/*
 * Builds the About window from a drawn picture and labels that let mouse events through, and
 * drives the fade of its title. The constructor lays out the picture and labels and sets up the
 * timer disabled. showEvent sizes and centres the window, and for the About role only it starts
 * the fade from the window's colour. Each timer tick advances TitleFadeColour one step and
 * repaints the title's text until the text is white, and then the timer stops itself. A press
 * anywhere reaches mousePressEvent and closes the window.
 */
#include "editor/forms/Unit2.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QScreen>

#include <cmath>

#include "platform/forms/TextPlace.h"

namespace {

constexpr int kPictureWidth = 246;
constexpr int kPictureHeight = 267;
constexpr uint32_t kFadeStep = 0x6090B;
constexpr int32_t kFadeLimit = 0xEEEEEE;
constexpr uint32_t kWhite = 0xFFFFFF;

// Colours here are 0x00BBGGRR, so red is the low byte: kWindowColour 0x6E2E18 becomes red 0x18,
// green 0x2E, blue 0x6E.
QColor fromTColor(uint32_t colour) {
  return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

// Our picture: a dark blue field with a loop's waveform cut at its beats.
QPixmap productPicture() {
  QPixmap picture(kPictureWidth, kPictureHeight);
  QPainter painter(&picture);
  QLinearGradient field(0, 0, 0, kPictureHeight);
  field.setColorAt(0, fromTColor(TForm2::kWindowColour));
  field.setColorAt(1, QColor(0x08, 0x10, 0x30));
  painter.fillRect(picture.rect(), field);
  painter.setRenderHint(QPainter::Antialiasing);
  const double middle = 150;
  QPainterPath wave;
  wave.moveTo(8, middle);
  for (int x = 8; x < kPictureWidth - 8; ++x) {
    // beat is the position within each 57.5-pixel beat, from 0 to 1. The sine's swing therefore
    // decays from 40 pixels at a beat's start to about 0.7 just before the next beat.
    const double beat = std::fmod(x - 8.0, 57.5) / 57.5;
    wave.lineTo(x, middle + 40 * std::exp(-4 * beat) * std::sin(x * 0.9));
  }
  painter.setPen(QPen(QColor(0x40, 0xA0, 0xFF), 1.2));
  painter.drawPath(wave);
  painter.setPen(QPen(QColor(0xFF, 0x00, 0x00), 1));
  // One red line stands at each beat start: x = 8, 65.5, 123 and 180.5. The next value, 238, is
  // not below the limit.
  for (double x = 8; x < kPictureWidth - 8; x += 57.5)
    painter.drawLine(QPointF(x, 100), QPointF(x, 200));
  return picture;
}

QLabel* addLabel(QWidget* parent, const char* name, const QString& text, const QColor& colour) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
  // Clicks fall through to the window.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

}  // namespace

// The colour is added as one number, so carries cross bytes: 0x6E2E18 + 0x06090B = 0x743723.
// Starting from the window's colour, the 22nd step passes 0xEEEEEE and returns exactly kWhite,
// which the timer handler tests for.
uint32_t nextTitleFadeColour(uint32_t colour) {
  const int64_t next = int64_t(int32_t(colour)) + kFadeStep;
  return next < kFadeLimit ? uint32_t(next) : kWhite;
}

TForm2::TForm2(Role role, QWidget* owner, playback::TThreadedTimer::ThreadMode mode)
    : QDialog(owner), ThreadedTimer1(mode), role_(role) {
  setObjectName("Form2");
  setWindowTitle("About Brackenloop");
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  resize(248, 268);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, fromTColor(kWindowColour));
  setPalette(palette);
  setAutoFillBackground(true);
  QFont font("Arial");
  font.setPixelSize(11);
  setFont(font);

  Image1 = new QLabel(this);
  Image1->setObjectName("Image1");
  Image1->setPixmap(productPicture());
  Image1->setGeometry(0, 0, kPictureWidth, kPictureHeight);
  Image1->setAttribute(Qt::WA_TransparentForMouseEvents);
  Label7 = addLabel(this, "Label7", "        Brackenloop", Qt::white);
  Label7->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QFont title = font;
  title.setPixelSize(24);
  title.setBold(true);
  Label7->setFont(title);
  // Right-aligned on the other lines' edge.
  platform::placeText(Label7, QRect(16, 16, 214, 34));
  Label7->setAutoFillBackground(true);  // not transparent: it paints the window's colour
  QPalette titlePalette = Label7->palette();
  titlePalette.setColor(QPalette::Window, fromTColor(kWindowColour));
  Label7->setPalette(titlePalette);
  Label2 = addLabel(this, "Label2", "Version 2.72", Qt::white);
  Label2->setAlignment(Qt::AlignRight);
  platform::placeText(Label2, QRect(16, 52, 214, 16));
  Label3 = addLabel(this, "Label3", "Orrenvale Software", QColor(0xC0, 0xC0, 0xC0));
  Label4 = addLabel(this, "Label4", "Loops cut to the beat.", Qt::white);
  Label8 = addLabel(this, "Label8", "For musicians who sample.", Qt::white);
  // The maker's lines stand on the picture's foot, each on the line below it, so a taller
  // font pushes them up rather than off the picture.
  struct FootLine {
    QLabel* label;
    int designedHeight;
  };
  // Each line's designed rect ends at foot. foot then moves to the top that placeText actually
  // gave the label, so Label8 sits lowest, Label4 above it and Label3 on top.
  int foot = 266;
  for (const FootLine& line : {FootLine{Label8, 14}, FootLine{Label4, 14}, FootLine{Label3, 16}}) {
    line.label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    const QRect designed(16, foot - line.designedHeight, 214, line.designedHeight);
    platform::placeText(line.label, designed);
    foot = line.label->y();
  }

  // The timer stays off until an About box is shown. At 66 ms per tick, the 22-step fade lasts
  // about 1.5 s.
  ThreadedTimer1.SetEnabled(false);
  ThreadedTimer1.SetInterval(66);
  ThreadedTimer1.SetThreadPriority(playback::TThreadPriority::tpLower);
  ThreadedTimer1.SetOnTimer([this](playback::TThreadedTimer&) { ThreadedTimer1Timer(); });
}

void TForm2::showEvent(QShowEvent* event) {
  // It takes its picture's size, centred on the screen.
  resize(kPictureWidth, kPictureHeight);
  // With no primary screen, the window keeps its position.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  // Only the About box fades; the splash keeps the white text its title label was made with. The
  // colour is reset on every show, so each showing fades again from the start.
  if (role_ == Role::About) {
    TitleFadeColour = kWindowColour;
    setTitleColour(TitleFadeColour);
    ThreadedTimer1.SetEnabled(true);
  }
  QDialog::showEvent(event);
}

void TForm2::mousePressEvent(QMouseEvent* event) {
  // Every child lets clicks through, so a press anywhere on the window lands here and closes it.
  event->accept();
  Image1Click();
}

void TForm2::Image1Click() {
  // The timer stops first so that no later tick repaints the title of a closed window.
  ThreadedTimer1.SetEnabled(false);
  setResult(QDialog::Accepted);
  // done() ends a modal show; the splash just disappears.
  done(QDialog::Accepted);
}

void TForm2::ThreadedTimer1Timer() {
  TitleFadeColour = nextTitleFadeColour(TitleFadeColour);
  setTitleColour(TitleFadeColour);
  // nextTitleFadeColour returns exactly kWhite once past its limit, so the timer stops right after
  // the last step.
  if (TitleFadeColour >= kWhite) ThreadedTimer1.SetEnabled(false);
}

void TForm2::setTitleColour(uint32_t colour) {
  QPalette palette = Label7->palette();
  palette.setColor(QPalette::WindowText, fromTColor(colour));
  Label7->setPalette(palette);
}
