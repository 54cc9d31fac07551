#pragma once
// What the transfer windows' controls share: their push buttons, and Esc as Abort dump.

#include <QKeyEvent>
#include <QPushButton>

#include <functional>

namespace transferforms {

// Named as the form names it; Enter never clicks it by itself.
inline QPushButton* button(const char* name, const char* caption, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  b->setAutoDefault(false);
  return b;
}

// Esc clicks Abort dump when it is enabled and never closes the window. False for any
// other key, which the window handles as usual.
inline bool escapeAborts(QKeyEvent& event, const QPushButton& abort,
                         const std::function<void()>& abortClick) {
  if (event.key() != Qt::Key_Escape) return false;
  if (abort.isEnabled()) abortClick();
  event.accept();
  return true;
}

}  // namespace transferforms
