#pragma once
// The Plug-ins menus' shape: 30 plug-ins a menu, and the captions of the menus added
// after "P&lug-ins".

#include <string>

namespace processing {

constexpr int kPluginsPerMenu = 30;

// "Plugins - " and the letter B, C, ... for the menu added after `addedBefore` others,
// with "&" before character addedBefore + 3 ("Pl&ugins - B", "Plu&gins - C"); left out
// when that character would lie past the caption's end ("Plugins - K").
std::string addedPluginMenuCaption(int addedBefore);

}  // namespace processing
