// The per-pattern dialogs: the same-for-all question, line style, pen width, colours and
// markers.
#include <array>
#include <cmath>

#include "classic_plot/utilities/dialog_order.h"
#include "classic_plot/records/dialog_state.h"
#include "classic_plot/dialogs/dialogs.h"
#include "runtime/edit.h"
#include "runtime/fstr.h"

namespace tvm {

using namespace dlg;

namespace {

// A text held in n characters: cut, trailing blanks dropped.
std::string held(const std::string& text, std::size_t n) { return fio::trim(text.substr(0, std::min(n, text.size()))); }

// Gives exactly n characters, cutting a long text and filling a short one with blanks, so that the
// columns of the log line up.
std::string padded(const std::string& text, std::size_t n) {
  std::string s = text.substr(0, std::min(n, text.size()));
  s.resize(n, ' ');
  return s;
}

// The order is the style code itself, from 0 to 5. Moving an entry would change the meaning of the
// styles already stored in the pattern records.
constexpr std::array<const char*, 6> style_labels = {"Non-continuous line", "Continuous line", "Dashed line",
                                                     "Dotted line",         "Histogram",       "Filled area"};
// Marker types count from 1, so the label of type t is entry t - 1. Styles, by contrast, count
// from 0.
constexpr std::array<const char*, 8> marker_labels = {"Plus sign", "Cross",         "Star",
                                                      "Circle",    "Filled Circle", "Square",
                                                      "Filled square", "Vertical bar"};

}  // namespace

// Stores the answer in p.same_for_all, which the style, pen width, colour and marker dialogs read
// to choose between one pattern and the shown ones. The question therefore has to be asked before
// they open.
void dialog_box_same_for_all(const std::string& name) {
  Tavimore_params& p = store();
  const std::string what = fio::trim(name);
  // The text is cut at 32 characters. The fixed words take 19 of them, so a name longer than 13
  // loses the end of the phrase. The second text has 14 fixed characters and leaves 18.
  const std::string first = held("same " + what + " for all files", 32);
  const std::string second = held("one file, one " + what, 32);
  Dialog d{dialog_state().same_for_all,
           [&](DialogItems& items) {
             items = {radio(first, true, 0, 0, 125), radio(second, false, 0, 0, 125), button(kind::ok),
                      button(kind::cancel)};
           },
           held("Select " + what, 32), 125};
  run_dialog(d, {[&] {
                   // One radio is enough to read, because the second is its opposite.
                   p.same_for_all = ticked(d.items[0]);
                   return true;
                 },
                 {}});
}

// The second parameter is unnamed and has no effect. The pattern n must be valid even when the
// style is for all curves, since its record gives the style ticked at opening.
void dialog_box_select_style(int32_t n, int32_t) {
  Tavimore_params& p = store();
  const int32_t current = pattern_record(n).style;
  Dialog d{dialog_state().style,
           [&](DialogItems& items) {
             // The group box is item 0, so the radio for style c is item c + 1.
             items = {group("Select pattern style:", 5, 5, 90, 86)};
             for (int32_t c = 0; c < 6; ++c) items.push_back(radio(style_labels[c], c == current, 10, 21 + 11 * c, 90));
             items.push_back(button(kind::ok, 10, 98));
             items.push_back(button(kind::cancel, 60, 98));
           },
           p.same_for_all ? "Same style for all curves" : pattern_label(n), 120};
  // Cleared before the dialog opens, so after a cancel the flag tells the caller that no style was
  // chosen.
  p.modif_pattern_style = false;
  if (open_dialog(d) != kind::ok) return;
  p.modif_pattern_style = true;
  // The radios start at item 1 and there are six. The position within them is the style code with
  // no shift: the third one, "Dashed line", gives 2. The current style is handed over as the value
  // to fall back on.
  const int32_t code = radio_code(d.items, 1, 6, current);
  if (p.same_for_all) {
    // Hidden patterns keep their own style and are not brought into line when they are shown
    // later.
    for (int32_t i = 1; i <= pattern_count(); ++i)
      if (shown(i)) pattern_record(i).style = code;
  } else {
    pattern_record(n).style = code;
  }
  // The log lists the whole set of patterns, hidden ones included, and not just those changed.
  if (!p.log_file || pattern_count() < 1) return;
  for (int32_t i = 1; i <= pattern_count(); ++i) {
    // A code outside 0..5 is written as an empty name, which keeps the lookup inside the table.
    const int32_t s = pattern_record(i).style;
    log("        " + fio::edit_i(i, 3) + " " + padded(pattern_name(i), 24) + " " +
        (s >= 0 && s < 6 ? style_labels[s] : ""));
  }
}

void dialog_box_select_pen_width(int32_t n, int32_t) {
  Tavimore_params& p = store();
  Dialog d{dialog_state().pen_width,
           [](DialogItems& items) {
             // The field opens at 1 and runs from 1 to 5 in steps of 1. It does not open at the
             // pattern's present width.
             items = {label("Select pen width:", 5, 10, 100, true), it::integer_field("", 1, 1, 5, 1, 30, 21, 25),
                      button(kind::ok, 5, 43), button(kind::cancel, 55, 43)};
           },
           p.same_for_all ? "For all curves:" : pattern_label(n), 100};
  p.modif_pattern_pen_width = false;
  if (open_dialog(d) != kind::ok) return;
  p.modif_pattern_pen_width = true;
  if (p.same_for_all) {
    // The width is read into a local first, so an unreadable entry returns before any pattern or
    // the common width is changed.
    int32_t w = 0;
    if (!read_integer(d.items[1], w)) return;
    for (int32_t i = 1; i <= pattern_count(); ++i)
      if (shown(i)) pattern_record(i).pen_width = w;
    p.common_pen_width = w;
  } else if (!read_integer(d.items[1], pattern_record(n).pen_width)) {
    return;
  }
  log("        " + fio::edit_i(n, 3) + " " + padded(pattern_name(n), 24) + " pen width: " +
      fio::edit_i(pattern_record(n).pen_width, 2));
}

// Uses the colour chooser and no Dialog. With same_for_all it asks once, otherwise it asks in turn
// for the shown patterns. A negative colour means that none was chosen.
void change_pattern_color() {
  Tavimore_params& p = store();
  p.modif_pattern_color = false;
  if (p.same_for_all) {
    const int32_t colour = it::choose_color("Select color for all curves");
    // Returning here leaves modif_pattern_color false, and the previous selected_color stands.
    if (colour < 0) return;
    p.selected_color = colour;
    p.modif_pattern_color = true;
    for (int32_t i = 1; i <= pattern_count(); ++i)
      if (shown(i)) pattern_record(i).color = colour;
    return;
  }
  for (int32_t i = 1; i <= pattern_count(); ++i) {
    if (!shown(i)) continue;
    const int32_t colour = it::choose_color(pattern_label(i));
    // A refusal skips just this pattern and goes on to the next, and colours already given to
    // earlier ones stay. After the loop, selected_color holds the last colour chosen.
    if (colour < 0) continue;
    p.selected_color = colour;
    p.modif_pattern_color = true;
    // The file type decides which table holds the record. For RIETVELD files the number of slots
    // differs: pattern 5 takes its colour in PLV_pattern when PLV is set, while without PLV the
    // slots end at 4.
    if (p.file_type.RIETVELD) {
      // Only the profile slots take a colour here.
      if (!p.file_type.PLV && i <= 4) p.PRF_pattern(i).color = colour;
      else if (p.file_type.PLV && i <= 5) p.PLV_pattern(i).color = colour;
    } else if (p.file_type.MIC) {
      p.MIC_pattern(i).color = colour;
    } else {
      p.pattern(i).color = colour;
    }
  }
}

void dialog_box_select_marker(int32_t n) {
  Tavimore_params& p = store();
  Dialog_state& st = dialog_state();
  // A copy, used for the values shown at opening. The answers are written through pattern_record
  // and not here.
  const Pattern_features current = pattern_record(n);
  Dialog d{st.marker,
           [&](DialogItems& items) {
             // Item order matters to the reads below: the group is 0, the radios 1 to 8, the size
             // label 9 and the size field 10. The list passed after the width counts items from 1,
             // so its 11 is that same size field.
             items = {group("Select type of marker:", 5, 5, 80, 108)};
             for (int32_t c = 1; c <= 8; ++c)
               items.push_back(radio(marker_labels[c - 1], c == current.type, 10, 21 + 11 * (c - 1), 80));
             items.push_back(label("Select size of marker:", 10, 120, 100, true));
             DialogItem size = it::real_field("", current.size, "(F3.1)", 10, 131, 25);
             size.bounded = true;
             size.lower = 0, size.upper = 5, size.step = 0.5;
             items.push_back(size);
             items.push_back(button(kind::ok, 10, 153));
             items.push_back(button(kind::cancel, 60, 153));
           },
           p.same_for_all ? "Same marker for all curves" : pattern_label(n), 110, {{11, "0"}}};
  p.modif_pattern_marker = false;
  if (open_dialog(d) == kind::ok) {
    p.modif_pattern_marker = true;
    // The result counts from 0 and is -1 when no radio is ticked, hence the + 1 to get a marker
    // type. "Filled Circle", the fifth radio, gives 4 and is stored as type 5.
    const int32_t selected = radio_code(d.items, 1, 8, -1);
    if (p.same_for_all) {
      // With no radio ticked, the type from an earlier choice is kept in the dialog state and goes
      // to the shown patterns.
      if (selected >= 0) st.marker_type = selected + 1;
      float size = 0;
      // Read before the loop, so an unreadable size leaves the pattern records as they were. The
      // return also skips the log.
      if (!read_real(d.items[10], size)) return;
      for (int32_t i = 1; i <= p.Npat; ++i) {
        if (!shown(i)) continue;
        pattern_record(i).type = st.marker_type;
        pattern_record(i).size = size;
      }
    } else {
      // With no radio ticked, the pattern keeps its type and just its size can change.
      if (selected >= 0) {
        pattern_record(n).type = selected + 1;
        st.marker_type = selected + 1;
      }
      if (!read_real(d.items[10], pattern_record(n).size)) return;
    }
  }
  // Reached after a cancel as well, where the cleared flag ends the function without a log.
  if (!p.modif_pattern_marker || !p.log_file) return;
  // The size without decimals, halves away from zero: 2.5 is "  3.".
  for (int32_t i = 1; i <= pattern_count(); ++i) {
    const Pattern_features& f = pattern_record(i);
    // An unknown type is written as 16 blanks, so the size column stays in place.
    log("        " + fio::edit_i(i, 3) + " " + padded(pattern_name(i), 24) +
        padded(f.type >= 1 && f.type <= 8 ? marker_labels[f.type - 1] : "", 16) + "   " + fio::edit_f(std::round(f.size), 4, 0));
  }
}

}  // namespace tvm
