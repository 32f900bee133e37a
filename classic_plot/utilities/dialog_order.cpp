// The common order of the dialogs and the small pieces they share.
#include "classic_plot/utilities/dialog_order.h"

#include <algorithm>
#include <new>

#include "classic_plot/records/dialog_state.h"
#include "classic_plot/utilities/guide_window.h"
#include "classic_plot/utilities/log_window.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/records/redraw_hook.h"
#include "runtime/allocation.h"
#include "runtime/fstr.h"
#include "runtime/edit.h"
#include "runtime/list.h"

namespace tvm::dlg {

// The formatter writes into a blank buffer of exactly `width` characters, so padding can stand on
// either side of the number: adjustl moves it all to the end, where trim drops it.
std::string value_text(float x, std::size_t width) {
  std::string text(width, ' ');
  transf_variable_text_formate(x, fio::CharSpan(text));
  return fio::trim(fio::adjustl(text));
}

DialogItem label(const std::string& text, int32_t x, int32_t y, int32_t width, bool bold) {
  DialogItem i = it::item(kind::text, text, x, y, width);
  if (bold) i.font = store().bold_font;
  return i;
}
DialogItem field(const std::string& text, int32_t x, int32_t y, int32_t width) {
  return it::text_field("", text, x, y, width);
}
// The tick lives in `number` as 1 or 0, which is what ticked() tests once the box has closed.
DialogItem check(const std::string& text, bool on, int32_t x, int32_t y, int32_t width) {
  DialogItem i = it::item(kind::check, text, x, y, width);
  i.number = on ? 1 : 0;
  return i;
}
DialogItem radio(const std::string& text, bool selected, int32_t x, int32_t y, int32_t width) {
  DialogItem i = it::item(kind::radio, text, x, y, width);
  i.number = selected ? 1 : 0;
  return i;
}
DialogItem button(int32_t k, int32_t x, int32_t y, int32_t width) { return it::item(k, "", x, y, width); }
DialogItem group(const std::string& text, int32_t x, int32_t y, int32_t width, int32_t height) {
  DialogItem i = it::item(kind::group, text, x, y, width, height);
  i.font = store().bold_font;
  return i;
}

// The first selected button wins, and the scan also ends with the array. With first = 3 and count
// = 3, a selection in items[4] gives 1.
int32_t radio_code(const DialogItems& items, std::size_t first, std::size_t count, int32_t none) {
  for (std::size_t k = 0; k < count && first + k < items.size(); ++k)
    if (items[first + k].number != 0) return static_cast<int32_t>(k);
  return none;
}

int32_t open_dialog(Dialog& d) {
  Tavimore_params& p = store();
  if (p.help_files && !d.help_heading.empty()) tavimore_ins_text(d.help_heading, d.help_next);
  // Without a switch the items are refilled at every call. With one, later calls skip the fill, so
  // the box reopens with the items as the last call left them.
  if (!d.first_call || *d.first_call) {
    if (d.fill) d.fill(d.items);
    if (d.first_call) *d.first_call = false;
  }
  it::DialogPlacement at;
  at.width = d.width;
  at.height = d.height;
  at.x = d.x, at.y = d.y;
  at.parent = d.parent;
  const int32_t result = it::dialog_box(d.items, d.title, at, false, p.dialog_box_font);
  // These positions count from 1, so item 3 is d.items[2]; 0 or a position past the end is
  // skipped. The defaults go in whichever button closed the box.
  for (const Default& def : d.defaults)
    if (def.item >= 1 && def.item <= d.items.size()) default_text(d.items[def.item - 1], def.text);
  if (d.close_help && it::window_exists(p.Tavimore_ins_window)) it::destroy_window(p.Tavimore_ins_window);
  return result;
}

bool run_dialog(Dialog& d, const Steps& steps) {
  Tavimore_params& p = store();
  const int32_t result = open_dialog(d);
  // Cleared before the reads, so a cancelled box or a failed read leaves it false; it is true
  // again by the time the log and redraw steps run.
  p.click_on_ok = false;
  if (result != kind::ok) return false;
  if (steps.read && !steps.read()) return false;
  p.click_on_ok = true;
  if (p.log_file && steps.log) steps.log();
  if (steps.redraw) redraw_plot();
  return true;
}

// The read goes into a copy, so a failure leaves the caller's value as it was. Each read
// overwrites ier, which therefore tells only of the latest one.
bool read_real(const DialogItem& item, float& value) {
  Tavimore_params& p = store();
  float v = value;
  const fio::Status s = fio::read_list(item.text, v);
  // A failed status may still carry code 0; it is stored as 1 so that ier is zero only on success.
  p.ier = s.ok() ? 0 : (s.code == 0 ? 1 : s.code);
  if (p.ier == 0) value = v;
  return p.ier == 0;
}

bool read_integer(const DialogItem& item, int32_t& value) {
  Tavimore_params& p = store();
  int32_t v = value;
  const fio::Status s = fio::read_list(item.text, v);
  p.ier = s.ok() ? 0 : (s.code == 0 ? 1 : s.code);
  if (p.ier == 0) value = v;
  return p.ier == 0;
}

void default_text(DialogItem& item, const std::string& text) {
  if (fio::len_trim(item.text) == 0) item.text = text;
}

// These positions count from 0, unlike those of Default. The first nonzero or unreadable field
// ends the check with nothing changed: 0, 0, 0, 0 sets field w, while 0, 0.1, 0, 0 does not. The
// reads also overwrite ier.
void nonzero_width(DialogItems& items, const std::array<std::size_t, 4>& fields, std::size_t w) {
  for (std::size_t f : fields) {
    float v = 0;
    if (!read_real(items[f], v) || v != 0.0f) return;
  }
  items[w].text = "0.05";
}

void log(const std::string& line) {
  if (store().log_file) write_log_file(line);
}

void refuse(const std::string& text, bool to_log, const std::string& title) {
  Tavimore_params& p = store();
  p.info_box = it::message_box(text, title);
  if (to_log) {
    log(" => " + text);
    log(" ");
  }
}

bool allocate_items(DialogItems& items, std::size_t n) {
  try {
    const fio::RecoverableAllocation recoverable;
    if (allocation_fails("dialog_item")) throw std::bad_alloc();
    // Emptied first so that the n items are all fresh, with nothing kept from an earlier, longer
    // or shorter list.
    items.clear();
    items.resize(n);
    return true;
  } catch (const std::bad_alloc&) {
    // After a failure the list is empty, so the caller must test the result before indexing it.
    items.clear();
    store().info_box = it::message_box(" >> Allocation problem: dialog_item !", message_title);
    return false;
  }
}

// The order of the tests matters: a refinement profile takes precedence for patterns 1 to 4, while
// its pattern 5 falls through to the later tests. The result refers to the stored record itself,
// so changes made through it persist.
Pattern_features& pattern_record(int32_t i) {
  Tavimore_params& p = store();
  if (i <= 4 && p.prof_fit_type.Korvalin) return p.PRF_pattern(i);
  if (i <= 5 && p.file_type.PLV) return p.PLV_pattern(i);
  if (p.file_type.MIC) return p.MIC_pattern(i);
  return p.pattern(i);
}

// An unallocated array or a number out of range gives an empty name, so pattern_label(7) is then "
// 7- ".
std::string pattern_name(int32_t i) {
  const Tavimore_params& p = store();
  if (!p.data_file.allocated() || i < 1 || i > p.data_file.ubound(1)) return "";
  return std::string(p.data_file(i).name.trimmed());
}

std::string pattern_label(int32_t i) { return fio::edit_i(i, 3) + "- " + pattern_name(i); }

int32_t pattern_count() { return store().Npat + (store().sup ? 1 : 0); }

bool shown(int32_t i) {
  const Tavimore_params& p = store();
  // The allocation and range tests come first because && stops at the first false one, before the
  // element is touched.
  return p.trace_pattern.allocated() && i >= 1 && i <= p.trace_pattern.ubound(1) && bool(p.trace_pattern(i));
}

}  // namespace tvm::dlg
