/*
 * Shows a hint cut at the right to the panel's contents width and paints that text itself, while
 * text() keeps the whole hint; the tooltip holds the whole hint only when it was cut.
 */
#include "editor/forms/HintPanel.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

HintPanel::HintPanel(QWidget* parent) : QLabel(parent) {
  // The ignored horizontal policy lets the status bar shrink the panel below its text.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QString HintPanel::shownText() const {
  return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

QSize HintPanel::sizeHint() const { return QSize(0, QLabel::sizeHint().height()); }

QSize HintPanel::minimumSizeHint() const {
  return QSize(0, QLabel::minimumSizeHint().height());
}

bool HintPanel::event(QEvent* event) {
  // Set as the tooltip is asked for, so it follows both the text and the room.
  if (event->type() == QEvent::ToolTip) {
    const QString shown = shownText();
    // No tooltip when nothing was cut.
    setToolTip(shown == text() ? QString() : text());
  }
  return QLabel::event(event);
}

void HintPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  drawFrame(&painter);
  style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(),
                        shownText(), foregroundRole());
}
