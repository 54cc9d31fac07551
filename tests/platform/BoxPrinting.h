/*
 * Gives GoogleTest readable printers for BoxButton and BoxIcon, found by lookup in namespace
 * platform, so failures show names instead of numbers. A value outside the listed cases prints as
 * its integer after the word "button" or "icon".
 */
#pragma once
// Readable names for box values in test names and failure messages.

#include <ostream>

#include "platform/Dialogs.h"

namespace platform {

inline void PrintTo(BoxButton button, std::ostream* os) {
  switch (button) {
    case BoxButton::Ok: *os << "Ok"; return;
    case BoxButton::Cancel: *os << "Cancel"; return;
    case BoxButton::Yes: *os << "Yes"; return;
    case BoxButton::No: *os << "No"; return;
    case BoxButton::Abort: *os << "Abort"; return;
    case BoxButton::Retry: *os << "Retry"; return;
    case BoxButton::Ignore: *os << "Ignore"; return;
  }
  *os << "button " << static_cast<int>(button);
}

inline void PrintTo(BoxIcon icon, std::ostream* os) {
  switch (icon) {
    case BoxIcon::None: *os << "no icon"; return;
    case BoxIcon::Information: *os << "information"; return;
    case BoxIcon::Warning: *os << "warning"; return;
    case BoxIcon::Error: *os << "error"; return;
    case BoxIcon::Question: *os << "question"; return;
  }
  *os << "icon " << static_cast<int>(icon);
}

}  // namespace platform
