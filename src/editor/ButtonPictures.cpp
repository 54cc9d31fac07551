/*
 * Draws each toolbar button's picture in code on a 16 x 16 grid. buttonPicture finds the drawer
 * for a control name in kPictures and scales the painter so that grid fills the requested square.
 * Each drawer paints in one ink with shared pen, polygon, wave and arrowhead helpers. The three
 * point-icon buttons draw stored images and ignore the ink. The tool buttons draw the cursor signs
 * from ToolSigns, rescaled to the grid.
 */
#include "editor/ButtonPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "editor/ToolSigns.h"
#include "editor/WaveIcons.h"

namespace editor {

namespace {

// Every drawer works in these units; buttonPicture scales them to the pixel size.
constexpr double kGrid = 16;

using Draw = void (*)(QPainter&, const QColor&);

// The brush is cleared so that later rectangles and polygons drawn after this call stay outlines.
void usePen(QPainter& painter, const QColor& ink, double width = 1.5) {
  painter.setPen(QPen(ink, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
}

void fillShape(QPainter& painter, const QColor& ink, const QPolygonF& shape) {
  // A thin outline in the ink, drawn over the fill, gives the solid shape soft antialiased edges.
  painter.setPen(QPen(ink, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(ink);
  painter.drawPolygon(shape);
}

// One and a half periods of a wave between x = left and x = right round the line y.
void drawWave(QPainter& painter, double left, double right, double y, double height) {
  // There are 25 points, with i running from 0 to 24. i/24 * 3π spans 1.5 sine periods, and the
  // minus sign makes the first half-wave rise, because y grows downward.
  QPainterPath wave;
  for (int i = 0; i <= 24; ++i) {
    const double x = left + (right - left) * i / 24;
    const double dy = -height * std::sin(i / 24.0 * 3 * M_PI);
    if (i == 0)
      wave.moveTo(x, y + dy);
    else
      wave.lineTo(x, y + dy);
  }
  painter.drawPath(wave);
}

// The tip points along (dx, dy). Both base corners step back by d and out by its perpendicular,
// scaled by 0.6. For example, tip (1, 4.5) with d = (-4, 0) gives corners (3.4, 2.1) and (3.4,
// 6.9), so the head points left.
void drawArrowHead(QPainter& painter, const QColor& ink, QPointF tip, double dx, double dy) {
  fillShape(painter, ink, QPolygonF({tip, tip + QPointF(-dx - dy, -dy + dx) * 0.6,
                                     tip + QPointF(-dx + dy, -dy - dx) * 0.6}));
}

// A floppy disk whose label carries the kind of file saved.
void drawDisk(QPainter& painter, const QColor& ink) {
  usePen(painter, ink, 1.2);
  painter.drawRect(QRectF(1.5, 1.5, 13, 13));
  // A filled block on the disk's top edge, inside the 13 x 13 outline.
  painter.fillRect(QRectF(4.5, 1.5, 6, 4), ink);
}

void drawNote(QPainter& painter, const QColor& ink, double x, double y) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(ink);
  // The note head is an ellipse at (x, y), and the stem rises 5 units from its right side.
  painter.drawEllipse(QPointF(x, y), 1.6, 1.3);
  usePen(painter, ink, 1);
  painter.drawLine(QPointF(x + 1.4, y), QPointF(x + 1.4, y - 5));
  painter.drawLine(QPointF(x + 1.4, y - 5), QPointF(x + 3.2, y - 3.6));
}

void drawKeys(QPainter& painter, const QColor& ink, double left, double right) {
  usePen(painter, ink, 1);
  painter.drawRect(QRectF(left, 7.5, right - left, 5.5));
  // Three keys share the width, and a short filled black key sits on each of the two dividers.
  const double key = (right - left) / 3;
  for (int i = 1; i < 3; ++i) {
    const double x = left + key * i;
    painter.drawLine(QPointF(x, 7.5), QPointF(x, 13));
    painter.fillRect(QRectF(x - 0.8, 7.5, 1.6, 3), ink);
  }
}

void drawOpen(QPainter& painter, const QColor& ink) {
  usePen(painter, ink);
  painter.drawPolygon(QPolygonF({{1.5, 3.5}, {6, 3.5}, {7.5, 5}, {14.5, 5}, {14.5, 13.5},
                                 {1.5, 13.5}}));
  painter.drawLine(QPointF(1.5, 7.5), QPointF(14.5, 7.5));
}

void drawSaveSegments(QPainter& painter, const QColor& ink) {
  drawDisk(painter, ink);
  usePen(painter, ink, 1.2);
  drawWave(painter, 3.5, 12.5, 10.5, 2);
}

void drawSaveMidi(QPainter& painter, const QColor& ink) {
  drawDisk(painter, ink);
  drawNote(painter, ink, 7, 12);
}

void drawSaveBank(QPainter& painter, const QColor& ink) {
  drawDisk(painter, ink);
  drawKeys(painter, ink, 3.5, 12.5);
}

void drawSaveBankAndMidi(QPainter& painter, const QColor& ink) {
  drawDisk(painter, ink);
  // This keyboard is narrower than in drawSaveBank, leaving room on the right for the note at x =
  // 10.5.
  drawKeys(painter, ink, 3, 8.5);
  drawNote(painter, ink, 10.5, 12);
}

void drawUndo(QPainter& painter, const QColor& ink) {
  usePen(painter, ink, 1.8);
  QPainterPath turn;
  turn.moveTo(4, 4.5);
  turn.lineTo(9, 4.5);
  // The rectangle's top centre is the current point (9, 4.5). The sweep of -180 degrees runs
  // clockwise through the right side and ends at (9, 12.5).
  turn.arcTo(QRectF(5, 4.5, 8, 8), 90, -180);
  turn.lineTo(4, 12.5);
  painter.drawPath(turn);
  // The head's base at x = 3.4 overlaps the path's start at x = 4, so the head and the line join.
  drawArrowHead(painter, ink, {1, 4.5}, -4, 0);
}

void drawCrop(QPainter& painter, const QColor& ink) {
  usePen(painter, ink, 1.6);
  painter.drawPolyline(QPolygonF({{4, 1}, {4, 12}, {15, 12}}));
  painter.drawPolyline(QPolygonF({{1, 4}, {12, 4}, {12, 15}}));
}

// Three cut lines above a padlock: every point at once.
void drawAllPoints(QPainter& painter, const QColor& ink) {
  usePen(painter, ink, 1.2);
  // The three short cut lines sit above the padlock that drawPadlock adds below y = 9.5.
  for (const double x : {2.5, 8.0, 13.5}) painter.drawLine(QPointF(x, 0.5), QPointF(x, 4));
}

void drawPadlock(QPainter& painter, const QColor& ink, bool open) {
  painter.fillRect(QRectF(4, 9.5, 8, 6), ink);
  usePen(painter, ink, 1.5);
  const double left = open ? 8 : 5.5;
  // Qt arc angles are in sixteenths of a degree, so this is the upper half of the ellipse. When
  // open, the shackle moves right from x = 5.5 to x = 8, so its right foot at 13 stands beyond the
  // body's right edge at 12.
  painter.drawArc(QRectF(left, 5.5, 5, 8), 0, 180 * 16);
}

void drawLockAll(QPainter& painter, const QColor& ink) {
  drawAllPoints(painter, ink);
  drawPadlock(painter, ink, false);
}

void drawUnlockAll(QPainter& painter, const QColor& ink) {
  drawAllPoints(painter, ink);
  drawPadlock(painter, ink, true);
}

// Two waves with the silence between them pushed out.
void drawStripSilence(QPainter& painter, const QColor& ink) {
  usePen(painter, ink, 1.2);
  // Each side gets two tall lines, at 1.5 and 3.5 on the left and 12.5 and 14.5 on the right. A
  // shorter line between each pair is drawn next.
  for (const double x : {1.5, 3.5}) painter.drawLine(QPointF(x, 4), QPointF(x, 12));
  for (const double x : {12.5, 14.5}) painter.drawLine(QPointF(x, 4), QPointF(x, 12));
  painter.drawLine(QPointF(2.5, 6), QPointF(2.5, 10));
  painter.drawLine(QPointF(13.5, 6), QPointF(13.5, 10));
  // The two heads point toward each other at the centre line x = 8.
  drawArrowHead(painter, ink, {7.2, 8}, 3, 0);
  drawArrowHead(painter, ink, {8.8, 8}, -3, 0);
}

// A mixer's three faders.
void drawControlPanel(QPainter& painter, const QColor& ink) {
  usePen(painter, ink, 1);
  // The knobs' y centres, one per fader, set at different heights.
  const double knobs[] = {10, 5, 8};
  for (int i = 0; i < 3; ++i) {
    // The faders stand at x = 3.5, 8 and 12.5.
    const double x = 3.5 + 4.5 * i;
    painter.drawLine(QPointF(x, 1.5), QPointF(x, 14.5));
    painter.fillRect(QRectF(x - 2, knobs[i] - 1.2, 4, 2.4), ink);
  }
}

void drawTransfer(QPainter& painter, const QColor& ink) {
  usePen(painter, ink, 1.5);
  painter.drawLine(QPointF(1.5, 5), QPointF(11, 5));
  drawArrowHead(painter, ink, {15, 5}, 4, 0);
  // fillShape left a 1-wide pen and a filled brush, so the pen is set again before the second
  // line.
  usePen(painter, ink, 1.5);
  painter.drawLine(QPointF(14.5, 11), QPointF(5, 11));
  drawArrowHead(painter, ink, {1, 11}, -4, 0);
}

// The left channel above the right.
void drawChannels(QPainter& painter, const QColor& ink) {
  usePen(painter, ink, 1.2);
  drawWave(painter, 1.5, 14.5, 4.5, 2.5);
  drawWave(painter, 1.5, 14.5, 11.5, 2.5);
}

void drawMetronome(QPainter& painter, const QColor& ink) {
  usePen(painter, ink, 1.2);
  painter.drawPolygon(QPolygonF({{3.5, 14.5}, {6.5, 1.5}, {9.5, 1.5}, {12.5, 14.5}}));
  painter.drawLine(QPointF(8, 11), QPointF(13, 3));
}

void drawPointIcon(QPainter& painter, const QImage& icon) {
  // The image is inset half a unit and drawn into 15 x 15 grid units, smoothed by the
  // SmoothPixmapTransform hint.
  painter.drawImage(QRectF(0.5, 0.5, 15, 15), icon);
}

void drawSampleIcons(QPainter& painter, const QColor&) { drawPointIcon(painter, sampleIcon()); }
// Like the other two point-icon drawers, this ignores the ink and keeps the image's own colours.
void drawLockIcons(QPainter& painter, const QColor&) { drawPointIcon(painter, lockIcon()); }
void drawDisabledIcons(QPainter& painter, const QColor&) {
  drawPointIcon(painter, disabledIcon());
}

// The tools show the sign their cursor carries.
void drawSign(QPainter& painter, const QColor& ink, int n) {
  // The scale comes before the translate, so the shift is in sign units and moves the sign's left
  // edge kSignLeft onto 0.
  painter.scale(kGrid / kSignSize, kGrid / kSignSize);
  painter.translate(-kSignLeft, -kSignLeft);
  drawToolSign(painter, n, ink);
}

void drawSelect(QPainter& painter, const QColor& ink) {
  // The pointer is shifted 4 right and 2 down within the grid.
  painter.translate(4, 2);
  drawPointer(painter, ink);
}

void drawAdd(QPainter& painter, const QColor& ink) { drawSign(painter, ink, 1); }
void drawEnable(QPainter& painter, const QColor& ink) { drawSign(painter, ink, 2); }
void drawLock(QPainter& painter, const QColor& ink) { drawSign(painter, ink, 3); }
void drawZoom(QPainter& painter, const QColor& ink) { drawSign(painter, ink, 4); }
void drawSilenceReverse(QPainter& painter, const QColor& ink) { drawSign(painter, ink, 5); }
void drawCopyPaste(QPainter& painter, const QColor& ink) { drawSign(painter, ink, 6); }
void drawSaveSegment(QPainter& painter, const QColor& ink) { drawSign(painter, ink, 7); }

// A lens holding "1:1".
void drawZoomOne(QPainter& painter, const QColor& ink) {
  usePen(painter, ink, 1.5);
  painter.drawEllipse(QRectF(1, 1, 10, 10));
  painter.drawLine(QPointF(10, 10), QPointF(15, 15));
  usePen(painter, ink, 1);
  painter.drawLine(QPointF(4, 4), QPointF(4, 8));
  painter.drawLine(QPointF(8, 4), QPointF(8, 8));
  // The two points form the colon between the two 1s.
  painter.drawPoint(QPointF(6, 5));
  painter.drawPoint(QPointF(6, 7));
}

void drawPlay(QPainter& painter, const QColor& ink) {
  fillShape(painter, ink, QPolygonF({{4, 2}, {13, 8}, {4, 14}}));
}

void drawLoop(QPainter& painter, const QColor& ink) {
  usePen(painter, ink, 1.6);
  // The arc starts at 60 degrees and sweeps 300, leaving a gap at the upper right where the
  // arrowhead sits.
  painter.drawArc(QRectF(2, 3, 12, 10), 60 * 16, 300 * 16);
  drawArrowHead(painter, ink, {12.8, 4.6}, 3.2, 1.5);
}

// Play between the bounds of one segment.
void drawPlaySelected(QPainter& painter, const QColor& ink) {
  usePen(painter, ink, 1.2);
  painter.drawPolyline(QPolygonF({{3.5, 1.5}, {1.5, 1.5}, {1.5, 14.5}, {3.5, 14.5}}));
  painter.drawPolyline(QPolygonF({{12.5, 1.5}, {14.5, 1.5}, {14.5, 14.5}, {12.5, 14.5}}));
  fillShape(painter, ink, QPolygonF({{5, 4}, {11.5, 8}, {5, 12}}));
}

void drawStop(QPainter& painter, const QColor& ink) {
  painter.fillRect(QRectF(3, 3, 10, 10), ink);
}

// Links a control name to its drawer. The names must match the form's control names exactly,
// because lookup compares them byte for byte.
struct Picture {
  std::string_view button;
  Draw draw;
};

// The lookup is a linear search in which the first match wins, so a name should appear only once.
constexpr Picture kPictures[] = {
    {"SpeedButton11", drawOpen},
    {"SaveWaveB", drawSaveSegments},
    {"SaveMidB", drawSaveMidi},
    {"SaveSFB", drawSaveBank},
    {"SaveSFMB", drawSaveBankAndMidi},
    {"SpeedButton12", drawUndo},
    {"SpeedButton17", drawCrop},
    {"SpeedButton18", drawLockAll},
    {"SpeedButton19", drawUnlockAll},
    {"chopbut", drawStripSilence},
    {"SpeedButton16", drawControlPanel},
    {"ToolbarButton971", drawTransfer},
    {"CButton", drawChannels},
    {"SpeedButton5", drawSampleIcons},
    {"SpeedButton6", drawLockIcons},
    {"SpeedButton7", drawDisabledIcons},
    {"SpeedButton1", drawSelect},
    {"SpeedButton2", drawAdd},
    {"SpeedButton3", drawEnable},
    {"spdis", drawLock},
    {"bzoom", drawZoom},
    {"ToolbarButton973", drawZoomOne},
    {"breverse", drawSilenceReverse},
    {"bcopy", drawCopyPaste},
    {"bsseg", drawSaveSegment},
    {"Button3", drawPlay},
    {"Button20", drawLoop},
    {"button4", drawPlaySelected},
    {"Button24", drawStop},
    {"SigButton", drawMetronome},
};

}  // namespace

// An unknown name or a size of 0 or less gives a null QImage. Otherwise the ground is a
// transparent premultiplied ARGB square. The painter is scaled by size / 16, so a 24-pixel picture
// draws every grid unit as 1.5 pixels.
QImage buttonPicture(std::string_view button, int size, const QColor& ink) {
  const auto found = std::find_if(std::begin(kPictures), std::end(kPictures),
                                  [&](const Picture& p) { return p.button == button; });
  if (found == std::end(kPictures) || size <= 0) return {};
  QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.scale(size / kGrid, size / kGrid);
  found->draw(painter, ink);
  return picture;
}

}  // namespace editor
