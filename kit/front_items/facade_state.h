// The item-style facade's own state, shared by its files: the dialogs built from item
// arrays while they are open, the menus, toolbars, fonts and pictures. Private to the facade.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kit/core/dialog_model.h"
#include "kit/front_items/front_items.h"
#include "kit/qt/backend.h"

namespace kit::items::facade {

inline qt::Backend& be() { return qt::Backend::instance(); }

// The main window's handle; text windows have the Qt side's child-window numbers (from 1) and modeless
// boxes the numbers of their dialogs (from first_dialog).
constexpr Window main_handle = 1 << 24;
constexpr int32_t first_dialog = 1 << 20;
// Captions placed before a field have numbers of their own, after the items'.
constexpr int32_t caption_offset = 1 << 16;

struct OpenDialog {
  DialogItems* items = nullptr;
  std::size_t count = 0;
  bool modal = false;
  bool done = false;
  int32_t result = 0;
  std::string title;
};

struct FacadeState {
  ResourceSet set;  // the dialogs built from item arrays, while they are open
  CommandProc proc;
  bool main_open = false;
  MainWindowSpec spec;
  std::pair<int32_t, int32_t> painted_size{-1, -1};
  std::map<int32_t, MenuItem*> menu_items;  // by handle
  int32_t next_menu = 1;
  std::map<int32_t, ToolButton*> tool_buttons;
  int32_t next_tool = 1;
  std::map<int32_t, OpenDialog> dialogs;
  int32_t next_dialog = first_dialog;
  int32_t modal_depth = 0;
  int32_t last_answer = 0;
  bool unattended = false;
  std::vector<FontData> fonts;
  std::vector<int32_t> brushes;
  std::map<std::string, std::string> bitmap_bytes;  // by lower-case name
  std::vector<std::string> bitmaps;                 // handle - 1 -> name
  std::vector<std::string> icons;
};

extern FacadeState S;

std::string lower(std::string s);
// `s` cut to its first `n` bytes.
std::string cut(const std::string& s, std::size_t n);

// One message of the queue handled, waiting for it.
void step();
// A dialog's message from the loop: a button press, a close request or a scroll-bar change.
void dialog_message(const Message& m);
// Ends box `id` with `result`: the widgets' state is copied into the item records first.
void close_dialog(int32_t id, int32_t result);

}  // namespace kit::items::facade
