// The one way every dialog of the program is built and read back: fill the items (once, or
// on every call), run the box, put the defaults into emptied fields, stop unless the box
// closed with OK, read the fields in order by free-format reads that stop at the first
// failure, apply the dialog's checks, set click_on_ok, write the log lines and let the
// caller (or the dialog) redraw. A dialog gives only its items, defaults, reads and logs;
// where it moves a step it uses the pieces below directly.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "classic_plot/records/tavimore_params.h"
#include "kit/front_items/front_items.h"

namespace tvm::dlg {

namespace it = kit::items;
using it::DialogItem;
using it::DialogItems;
namespace kind = it::item_kind;

inline constexpr const char* message_title = "Tavimore message: ";

inline Tavimore_params& store() { return tavimore_params(); }

// --- items -----------------------------------------------------------------------------
// A value as a dialog shows it: transf_variable_text_formate in `width` characters, trimmed.
std::string value_text(float x, std::size_t width = 16);
DialogItem label(const std::string& text, int32_t x = 0, int32_t y = 0, int32_t width = 0, bool bold = false);
DialogItem field(const std::string& text, int32_t x = 0, int32_t y = 0, int32_t width = 0);
DialogItem check(const std::string& text, bool ticked, int32_t x = 0, int32_t y = 0, int32_t width = 0);
DialogItem radio(const std::string& text, bool selected, int32_t x = 0, int32_t y = 0, int32_t width = 0);
DialogItem button(int32_t kind, int32_t x = 0, int32_t y = 0, int32_t width = 0);
DialogItem group(const std::string& text, int32_t x, int32_t y, int32_t width, int32_t height);
// The code of a radio group: the position of the selected button counted from `first`
// (0-based positions in the array), or `none` when no button is selected.
int32_t radio_code(const DialogItems& items, std::size_t first, std::size_t count, int32_t none = -1);
inline bool ticked(const DialogItem& item) { return item.number != 0; }

// --- the order -------------------------------------------------------------------------
struct Default {
  std::size_t item;  // from 1
  std::string text;
};
struct Dialog {
  Dialog(DialogItems& items_, std::function<void(DialogItems&)> fill_, std::string title_, int32_t width_,
         std::vector<Default> defaults_ = {}, bool* first_call_ = nullptr)
      : items(items_), fill(std::move(fill_)), title(std::move(title_)), width(width_),
        defaults(std::move(defaults_)), first_call(first_call_) {}
  DialogItems& items;
  std::function<void(DialogItems&)> fill;
  std::string title;
  int32_t width = 0;
  int32_t height = 0;              // 0: fitted to the items
  double x = 0, y = 0;             // screen fractions of the top-left corner (0: the kit's place)
  int32_t parent = 0;              // the owner window (0: the kit's)
  std::vector<Default> defaults;   // emptied fields get these before anything is read
  bool* first_call = nullptr;      // built once: filled only while the switch is true
  std::string help_heading, help_next;  // the user-guide section shown first (help_files)
  bool close_help = false;         // and closed again when the dialog ends
};
// Steps: read and check (false stops with click_on_ok false and no log), log lines, redraw.
struct Steps {
  Steps(std::function<bool()> read_, std::function<void()> log_ = {}, bool redraw_ = false)
      : read(std::move(read_)), log(std::move(log_)), redraw(redraw_) {}
  std::function<bool()> read;
  std::function<void()> log;
  bool redraw = false;
};
// Help, fill, run, defaults: the closing button's kind.
int32_t open_dialog(Dialog& d);
// The whole order; click_on_ok is the result.
bool run_dialog(Dialog& d, const Steps& steps);

// --- reads -----------------------------------------------------------------------------
// Free-format reads of a field's text; ier gets the status (0 success). Integer reads refuse
// a text holding a decimal point.
bool read_real(const DialogItem& item, float& value);
bool read_integer(const DialogItem& item, int32_t& value);
// An emptied field (blank once trimmed) gets the text.
void default_text(DialogItem& item, const std::string& text);
// The four width fields of a resolution dialog all at zero leave no width at all: field w
// becomes 0.05 (the field and so the value).
void nonzero_width(DialogItems& items, const std::array<std::size_t, 4>& fields, std::size_t w);

// --- messages and log ------------------------------------------------------------------
void log(const std::string& line);
// A refusal in a box titled `title`; with to_log also " => " + text and an empty line.
void refuse(const std::string& text, bool to_log = false, const std::string& title = message_title);
// A dialog whose item count depends on the data: the array sized to n; false (and the
// allocation message) when that fails.
bool allocate_items(DialogItems& items, std::size_t n);

// --- patterns --------------------------------------------------------------------------
// The drawing record of pattern i: the profile array for i <= 4 of a refinement profile, the
// peak-fitting array for i <= 5 of a peak-fitting profile, the microstructure array, else the
// plain one.
Pattern_features& pattern_record(int32_t i);
// "  n- name": the pattern number in three columns and the trimmed file name.
std::string pattern_label(int32_t i);
std::string pattern_name(int32_t i);
int32_t pattern_count();  // Npat + sup
bool shown(int32_t i);    // trace_pattern(i)

}  // namespace tvm::dlg
