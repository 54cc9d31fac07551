#pragma once
// F1 in a transfer window shows its help topic (the window's help context).

#include <QAction>
#include <QWidget>

#include "platform/Help.h"

inline void addHelpKey(QWidget& window, int topic) {
  auto* key = new QAction(&window);
  key->setObjectName("HelpKey");
  key->setShortcut(Qt::Key_F1);
  window.addAction(key);
  QObject::connect(key, &QAction::triggered, [topic] { platform::help().showTopic(topic); });
}
