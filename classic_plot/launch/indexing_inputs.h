// What the input builders of the indexing programs and of the supercell finder share: the
// points they write (the automatic peak list, the mouse picks or the calculated-curve slot),
// the name of the file after the curve on screen, the dialog items they showed last, and the
// writing of a file whole or not at all.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/front_items/front_items.h"

namespace tvm {

// The dialogs of the builders; each keeps the items it showed last.
enum class Index_box { dicvol, treor, ito, mcmaille, lomerine, kvt_0, kvt_1 };
kit::items::DialogItems& index_box_items(Index_box box);

// The points to write and where they came from: 2 the list of the automatic peak search
// (position, intensity, background), 1 the points picked by mouse (position, intensity),
// 0 the positions of the curve slot after the counted curves (position only).
struct Index_points {
  int32_t source = 0;
  std::vector<std::array<float, 3>> rows;
};
Index_points index_points();
// The rows of the indexing inputs: each value of a point as 2 blanks and 12 columns with
// 5 decimals (three values of a peak, two of a picked point, one of a curve point).
std::vector<std::string> peak_rows(const Index_points& points);

// The curve on screen (num_file_on_screen): its wavelength (a spare value when there is no
// such curve), its trimmed title and its instrument code.
float& screen_wavelength();
std::string screen_title();
int32_t screen_format();

// The title of the curve on screen cut before its first point (trailing blanks removed),
// followed by `ending`.
std::string index_file_name(const std::string& ending);
// The first 64 characters of the main legend, the title a builder starts from.
std::string legend_title();
// A title field's text as stored: trailing blanks removed, at most `length` characters.
std::string title_from_field(const std::string& text, std::size_t length = 64);
// The "! WAVE: " comment of peak_search_jobtyp 1 to 5 (1: `wave` twice); empty otherwise.
std::string wave_comment(float wave);

// Writes the lines (each ended by a line end) into the file, replacing it only when the whole
// content was written. A failure shows a message naming the file and returns false.
bool write_index_file(const std::string& name, const std::vector<std::string>& lines);

// Items of the builders' dialogs at their dialog-unit positions: a static text (a section
// heading in the bold font), an edit field (height 10) showing a number as the dialogs show
// numbers, or a text.
kit::items::DialogItem static_text(const std::string& text, int32_t x, int32_t y, int32_t width = 0,
                                   bool heading = false);
kit::items::DialogItem number_field(float value, int32_t x, int32_t y, int32_t width = 40);
kit::items::DialogItem text_edit(const std::string& text, int32_t x, int32_t y, int32_t width);
// A number read back from an edit field by a free-format read; false when it does not read.
bool field_real(const kit::items::DialogItem& item, float& value);
bool field_integer(const kit::items::DialogItem& item, int32_t& value);
// The choice a radio group starts on: the one the X space selects (rule, 0 for none), else
// the stored one. The kit starts a group that has no button on at its first button, so
// showing the stored choice keeps it when the user picks none.
inline int32_t shown_choice(int32_t rule, int32_t stored) { return rule != 0 ? rule : stored; }

// The small dialog of ITO and McMaille (title, wavelength of the curve on screen, the
// builder's zero shift): true after OK with both numbers read (a wavelength read before a
// zero shift that does not read stays stored in the curve).
bool small_index_dialog(Index_box box, const std::string& caption, float& zero_shift, std::string& title);

// The Yes/No question of the builders (empty title, question icon): true for Yes.
bool index_question(const std::string& text);

}  // namespace tvm
