/*
 * Builds the frameless, always-on-top progress window of a plug-in run: a label, a gauge from 0 to
 * 100 and Cancel. Both Cancel and Esc call CoolBtn1Click, which runs the cancel callback given at
 * construction when it is set. With no frame to grab, moving is done by hand: a press records
 * where the cursor sits relative to the window's top-left, and a left-button drag keeps that
 * offset.
 */
#include "processing/forms/ProcessForm.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

TProcessForm::TProcessForm(std::function<void()> cancel) : cancel_(std::move(cancel)) {
  setObjectName("ProcessForm");
  setWindowTitle("Processing");
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  auto* layout = new QVBoxLayout(this);
  CoolLabel1 = new QLabel("Processing plug-in:", this);
  CoolLabel1->setObjectName("CoolLabel1");
  Gauge = new QProgressBar(this);
  Gauge->setObjectName("Gauge");
  Gauge->setRange(0, 100);
  Gauge->setValue(0);
  CoolBtn1 = new QPushButton("Cancel", this);
  CoolBtn1->setObjectName("CoolBtn1");
  layout->addWidget(CoolLabel1);
  layout->addWidget(Gauge);
  layout->addWidget(CoolBtn1, 0, Qt::AlignRight);
  connect(CoolBtn1, &QPushButton::clicked, this, [this] { CoolBtn1Click(); });
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, [this] { CoolBtn1Click(); });
  // Resized before centring so rect() has the final size; centring uses the whole screen geometry,
  // not the available area.
  resize(260, 100);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    move(area.center() - rect().center());
  }
}

void TProcessForm::CoolBtn1Click() {
  if (cancel_) cancel_();
}

void TProcessForm::setProgress(int percent) { Gauge->setValue(percent); }

void TProcessForm::mousePressEvent(QMouseEvent* event) {
  // Offset from the frame's top-left, so the window does not jump to the cursor on the first move.
  dragFrom_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void TProcessForm::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) move(event->globalPosition().toPoint() - dragFrom_);
}
