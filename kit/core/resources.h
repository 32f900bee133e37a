// The resource model of a windowed program: dialogs with numbered controls, menus,
// toolbars, string tables and bitmaps, as written in the program's `.kres` file. The
// parser checks what the build must refuse (syntax, duplicate numbers, unknown kinds,
// tab pages naming missing dialogs, duplicate menu commands, missing images) and names
// the file and line of each fault.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

enum class ControlKind {
  Label, Edit, Integer, Real, Spin, Check, Radio, Combo, List, Button,
  Picture, Grid, Tab, Tree, Trackbar, Progress, GlField, Group, Row,
};

const char* kind_word(ControlKind k);
// Whether a spin holds a real value (real bounds or a step in its resource).
struct Control;
bool is_real_spin(const Control& c);
// Kinds whose value the user types: leaving one of them reports a field change.
bool is_text_entry(ControlKind k);

// Field states as the programs set them.
enum class FieldState : int32_t { Disabled = 0, Enabled = 1, ReadOnly = 2 };

// Push-button roles that close a dialog the usual way.
enum class ButtonRole { Plain, Ok, Cancel, Help };
inline constexpr int32_t id_ok = 1, id_cancel = 2, id_help = 9;

inline constexpr int32_t no_colour = -1;  // colours are 0xBBGGRR when set

struct GridColumn {
  ControlKind kind = ControlKind::Edit;  // Edit, Integer, Real, Check or Combo
  std::string title;
  std::string format;                    // for reals, e.g. "f8.3"
  bool has_range = false;
  int32_t lo = 0, hi = 0;
  bool has_real_range = false;           // real cells: range=0..1e16
  double real_lo = 0, real_hi = 0;
  std::vector<std::string> items;        // for option cells
  int32_t width = 0;
};

struct TabPage {
  int32_t dialog = 0;
  std::string title;
};

struct Control {
  ControlKind kind = ControlKind::Label;
  int32_t id = 0;                 // 0 for rows and for unnumbered labels
  std::string caption;            // the text shown on or beside the control
  std::string label;              // a caption placed before the field
  std::string text;               // initial text (fields), tooltip text
  std::string format;             // display format of reals
  std::vector<std::string> items; // combo and list entries
  bool checked = false;
  int32_t value = 0;              // spins, trackbars, progress, combos (1-based option)
  bool has_range = false;
  int32_t lo = 0, hi = 0;
  // Real fields and real spins: range=0..360 (any real bounds, 0..1e16) and step=0.5; a spin
  // with real bounds or a step holds a real value.
  bool has_real_range = false;
  double real_lo = 0, real_hi = 0;
  double step = 0;
  double real_value = 0;          // the value of a real spin
  int32_t width = 0, height = 0;  // in characters for fields; rows of lists, trees and multi-line edits (an edit of height 2 or more)
  int32_t rows = 0;               // grids
  FieldState state = FieldState::Enabled;
  int32_t bg = no_colour, fg = no_colour;
  bool has_at = false;
  int32_t at[4] = {0, 0, 0, 0};   // x, y, w, h in dialog units (fixed layouts)
  ButtonRole role = ButtonRole::Plain;
  int32_t image = 0;              // bitmap shown by a picture field or button
  std::vector<Control> children;  // groups and rows
  std::vector<GridColumn> columns;
  std::vector<TabPage> pages;
  int32_t line = 0;
};

struct DialogRes {
  int32_t id = 0;
  std::string title;
  bool fixed = false;             // controls placed at their `at` positions
  int32_t width = 0, height = 0;  // dialog units
  std::vector<Control> controls;
  int32_t line = 0;
  int32_t copy_of = 0;            // written `like=N`: the controls of dialog N, under this number and title

  // The control with this number anywhere in the dialog, or null.
  const Control* find(int32_t id) const;
  // Every numbered control in display order.
  std::vector<const Control*> numbered() const;
};

struct MenuEntry {
  enum class Kind { Item, Popup, Separator };
  Kind kind = Kind::Item;
  int32_t command = 0;
  std::string text;
  bool checked = false;
  bool toggle = false;   // written with checked= (0 or 1): the entry shows a check box
  bool enabled = true;
  std::vector<MenuEntry> children;
};

struct MenuRes {
  int32_t id = 0;
  std::vector<MenuEntry> entries;
};

struct ToolbarButton {
  bool separator = false;
  int32_t command = 0;
  int32_t image = 0;   // a bitmap number
  std::string tip;
};

struct ToolbarRes {
  int32_t id = 0;
  // A strip of square pictures side by side (as high as they are wide): the buttons take
  // them in order, separators none; a button's own image wins over its piece of the strip.
  int32_t bitmap = 0;
  std::vector<ToolbarButton> buttons;
};

struct BitmapRes {
  int32_t id = 0;
  std::string path;    // as written in the resource file
  std::string bytes;   // the file's contents (filled by the compiler)
};

struct ResourceSet {
  std::map<int32_t, DialogRes> dialogs;
  std::map<int32_t, MenuRes> menus;
  std::map<int32_t, ToolbarRes> toolbars;
  std::map<int32_t, std::string> strings;
  std::map<int32_t, BitmapRes> bitmaps;
};

struct ResourceFault {
  std::string file;
  int32_t line = 0;
  std::string what;
  std::string text() const { return file + ":" + std::to_string(line) + ": " + what; }
};

struct ResourceParse {
  ResourceSet set;
  std::vector<ResourceFault> faults;
  bool ok() const { return faults.empty(); }
};

// Parses a resource text. `image_dir`, when not empty, is where bitmap paths are looked
// up: a missing image is a fault and the image bytes are loaded.
ResourceParse parse_resources(std::string_view text, const std::string& file,
                              const std::string& image_dir = "");

}  // namespace kit
