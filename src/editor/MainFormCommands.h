#pragma once
// The main window's commands as data: every menu, menu item, pop-up menu item and
// toolbar button with its control name, caption, shortcut, handler, start state, help
// topic, button group, hint and picture. The window builds its actions from this table.

#include <string_view>
#include <vector>

namespace editor {

enum class CommandKind {
  Menu,   // a menu on the menu bar or a sub-menu: its parent is the bar or a menu
  Popup,  // a pop-up menu of its own, opened by a control or a click
  Item,   // a menu item
  Button  // a toolbar button: its parent is the toolbar
};

inline constexpr std::string_view kMenuBar = "MainMenu1";

struct CommandSpec {
  std::string_view name = {};
  std::string_view parent = {};  // kMenuBar, a menu, a pop-up menu or a toolbar; "" for a pop-up
  CommandKind kind = CommandKind::Item;
  std::string_view caption = {};  // "&" before the underlined letter
  std::string_view shortcut = {};  // in QKeySequence's portable text; "" for none
  // The window's slot it runs ("" for none); for a menu, the slot run when it opens.
  std::string_view handler = {};
  bool hidden = false;
  bool disabled = false;
  bool checkable = false;
  bool checked = false;  // ticked, or a button that is down
  int topic = 0;         // help topic; 0 for none
  int group = 0;         // buttons of one group are down one at a time; 0 for none
  std::string_view hint = {};  // "short|long"; a hint without "|" is both
  // A button's picture by its freedesktop icon name, from the desktop's theme; without
  // one, or where the theme has none, the picture is ours.
  std::string_view icon = {};
};

const std::vector<CommandSpec>& mainFormCommands();
// Exact name; nullptr when the table has none.
const CommandSpec* findCommand(std::string_view name);

// The short and the long part of a hint.
std::string_view shortHint(std::string_view hint);
std::string_view longHint(std::string_view hint);

// True for an item that Qt would not reach by its shortcut: hidden itself or inside a
// hidden menu, with a shortcut and a handler. The window gives it a twin action.
bool needsShortcutTwin(const CommandSpec& command);

// The button groups: group 4 (the tools) keeps one button down, group 5 (transport)
// keeps at most one.
inline constexpr int kToolGroup = 4;
inline constexpr int kTransportGroup = 5;

}  // namespace editor
