#include "editor/forms/LaterWindows.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QScreen>
#include <QVBoxLayout>

PlaceholderDialog::PlaceholderDialog(const char* name) {
  setObjectName(name);
  setWindowTitle(name);
}

namespace {

// 0x6E2E18 as the class library stores colours: 0x00BBGGRR.
const QColor kSplashBackground(0x18, 0x2E, 0x6E);

QLabel* addLabel(QWidget* parent, const char* name, const QString& text, const QColor& colour) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
  parent->layout()->addWidget(label);
  return label;
}

}  // namespace

TForm2::TForm2() {
  setObjectName("Form2");
  setWindowTitle("About Brackenloop");
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  setFixedSize(248, 268);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, kSplashBackground);
  setPalette(palette);
  setAutoFillBackground(true);
  new QVBoxLayout(this);
  addLabel(this, "Label7", "        Brackenloop", Qt::white)->setAlignment(Qt::AlignRight);
  addLabel(this, "Label2", "Version 2.72", Qt::white);
  addLabel(this, "Label3", "Orrenvale Software", QColor(0xC0, 0xC0, 0xC0));
  addLabel(this, "Label4", "Loops cut to the beat.", Qt::white);
  addLabel(this, "Label8", "For musicians who sample.", Qt::white);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

// Every label lets its clicks through to the window.
void TForm2::mousePressEvent(QMouseEvent* event) {
  event->accept();
  hide();
}

void LaterWindows::showModal(QWidget* window) {
  if (auto* dialog = qobject_cast<QDialog*>(window)) dialog->exec();
}
