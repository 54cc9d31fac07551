#pragma once
// The text form of a root's file, which outside tools read too:
//   [key\path]            one section per key
//   name=text             a text a plain line can carry
//   name=txt:escaped      any other text, with \ as \\, CR as \r, LF as \n
//   name=hex:00ff         a binary value, two hex digits per byte
// Names and key names holding = ; # [ ] %, a control character or a blank at either end
// are written with those characters as %XX. Reading skips lines it cannot make sense of.

#include <string>
#include <string_view>

#include "platform/RegistryHive.h"

namespace platform {

RegistryHive parseRegistryText(std::string_view text);
std::string formatRegistryText(const RegistryHive& hive);

}  // namespace platform
