#pragma once
// Status panel 0: the long part of a hint, in the room the status bar leaves it. A hint
// that does not fit is painted cut to end in "…", and the whole hint is its tooltip;
// text() is always the whole hint.

#include <QLabel>

class HintPanel final : public QLabel {
  Q_OBJECT

 public:
  explicit HintPanel(QWidget* parent);

  // The text as painted.
  QString shownText() const;
  // The panel asks for no width of its own: the bar gives it what the others leave.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};
