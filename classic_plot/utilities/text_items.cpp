// Text items: every reading of the settings file gives them their defaults and then the
// file's colour, position and font lines.
#include "classic_plot/utilities/text_items.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "classic_plot/utilities/macros.h"
#include "classic_plot/utilities/settings_file.h"
#include "classic_plot/records/tavimore_params.h"
#include "kit/front_items/front_items.h"
#include "runtime/edit.h"
#include "runtime/list.h"

namespace tvm {

namespace it = kit::items;
namespace fs = it::font_style;

namespace {

struct Position_default {
  float x, y, rotation;
};
// The negative X marks a centred title, which read_text_items does not let keep a positive
// rotation.
constexpr Position_default main_default{-1.0f, 0.05f, 0.0f};
constexpr Position_default x_default{0.6f, 0.92f, 0.0f};
constexpr Position_default y_default{0.05f, 0.5f, 90.0f};
constexpr Position_default names_default{0.7f, 0.25f, 0.0f};

void place(Legend_item& item, const Position_default& d) {
  item.position_X = d.x, item.position_Y = d.y, item.rotation = d.rotation;
}

// The eight fonts in the order of the font block.
std::array<int32_t*, 8> block_fonts(Tavimore_params& p) {
  // The label lists of write_text_fonts and the reading loop of read_text_items both follow this
  // order, and index 6 must stay the (hkl) indices, index 1 the X legend. The pointers lead into
  // p, so a font read through them is stored at once. The bold and symbol fonts are left out
  // because they are derived from these.
  return {&p.legend_main.font, &p.legend_X.font, &p.legend_Y.font, &p.grad_X.font,
          &p.grad_Y.font,      &p.legend_filename.font, &p.indices_hkl.font, &p.dialog_box_font};
}

// Each search starts again from the top of the file, so a section is found whatever was read
// before it.
bool find_section(fio::LineReader& unit, std::string_view keyword) {
  unit.rewind();
  fio::FStr<132> key = keyword, line;
  int32_t found = 0;
  recherche(unit, key, found, line);
  return found == 1;
}

// Ten blanks and the letter make 11 columns, the step at which read_font_params looks for the four
// styles.
std::string style_letter(bool on) { return std::string(10, ' ') + (on ? "T" : "F"); }

// The widths are a contract with read_font_params: face in 20 columns, 5 blanks, size in 3, then
// four style letters in the order italic, underline, strikeout, bold. A face_instead replaces the
// name only; size and style still come from the font.
std::string font_line(const std::string& label, int32_t font, const std::string* face_instead = nullptr) {
  const it::FontData d = it::font_data(font);
  const std::string face = face_instead ? *face_instead : d.face;
  return label + fio::cut_pad(face, 20) + std::string(5, ' ') + fio::edit_i(d.points, 3) +
         style_letter(d.style & fs::italic) + style_letter(d.style & fs::underline) +
         style_letter(d.style & fs::strike_out) + style_letter(d.style & fs::bold);
}

std::string position_line(const char* label, const Legend_item& item) {
  return std::string(label) + " " + fio::edit_f(item.position_X, 6, 3) + " " + fio::edit_f(item.position_Y, 6, 3) + " " +
         fio::edit_f(item.rotation, 5, 1);
}

}  // namespace

// The caller sets ok to 1 beforehand, since success and an empty value leave it alone. A line
// without ":" counts as empty.
void read_legende_positions(fio::LineReader& unit, float& x, float& y, float& rotation, int32_t& ok) {
  std::string rec;
  if (!unit.next(rec)) {
    ok = 0;
    return;
  }
  const std::string line = fio::cut_pad(rec, 132);
  const std::size_t colon = line.find(':');
  const std::string value = colon == std::string::npos ? "" : fio::trim(line.substr(colon + 1));
  if (value.empty()) return;
  // The numbers go into temporaries first, so a line that fails halfway leaves x, y and rotation
  // as they were.
  float a = 0, b = 0, c = 0;
  if (!fio::read_list(value, a, b, c).ok()) {
    ok = 0;
    return;
  }
  x = a, y = b, rotation = c;
}

void read_font_params(std::string_view line, int32_t& font, int32_t length) {
  // A negative length counts as 0, which leaves an empty text and so no change to the font.
  const std::string text = fio::cut_pad(line, static_cast<std::size_t>(std::max<int32_t>(0, length)));
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) return;
  const std::size_t last = fio::len_trim(text);
  if (last <= colon + 1) return;  // nothing after the ":"
  // (A20, 5X, I3, 4(10X, A1)) from just after the two blanks that follow the ":".
  const std::size_t from = colon + 3;
  // Padding to 72 columns lets the fixed positions below be read from a short line. For " X legend
  // :  Courier" the ":" is at index 14 and the face starts at 17.
  const std::string fields = fio::cut_pad(from < last ? text.substr(from, last - from) : "", 72);
  const std::string face = fio::trim(fields.substr(0, 20));
  const std::string size_field = fields.substr(25, 3);
  int32_t size = 0;
  // A blank size field is no error: size stays 0 and is passed on. Anything but signs and digits,
  // such as "1.5", leaves the font untouched.
  if (fio::len_trim(size_field) > 0) {
    const std::string digits = fio::trim(fio::adjustl(size_field));
    if (digits.find_first_not_of("+-0123456789") != std::string::npos || !fio::read_list(digits, size).ok()) return;
  }
  int32_t style = 0;
  const int32_t bits[] = {fs::italic, fs::underline, fs::strike_out, fs::bold};
  // The letters stand at 38, 49, 60 and 71, the last index being the final column of the padded
  // fields. Only a capital T switches a style on.
  for (int i = 0; i < 4; ++i)
    if (fields[static_cast<std::size_t>(38 + 11 * i)] == 'T') style |= bits[i];
  font = it::make_font(face, size, style, 0.0);
}

std::string write_text_fonts(std::string_view kind) {
  Tavimore_params& p = tavimore_params();
  const bool pgf = kind == "pgf";
  std::ostringstream o;
  const char* columns = "Typeface               point     italic  underline  strikeout       bold";
  if (kind == "set") o << "\n[TEXT FONTS]    " << columns << '\n';
  else if (pgf) o << "# TEXT FONTS:     " << columns << '\n';
  else o << "[TEXT FONTS]:    " << columns << '\n';
  // In both label lists the ":" is followed by two blanks, because read_font_params takes the face
  // from the third column after it.
  const char* pgf_labels[] = {"#    MAIN TITLE:  ", "#      X LEGEND:  ", "#      Y LEGEND:  ", "# X GRADUATIONS:  ",
                              "# Y GRADUATIONS:  ", "#     FILE NAME:  ", "# (hkl) INDICES:  ", "#  DIALOG BOXES:  "};
  const char* labels[] = {" main title   :  ", " X legend     :  ", " Y legend     :  ", " X graduations:  ",
                          " Y graduations:  ", " file name    :  ", " (hkl) indices:  ", " dialog boxes :  "};
  const auto fonts = block_fonts(p);
  const std::string symbol = "Symbol";
  for (std::size_t i = 0; i < 8; ++i) {
    // A plot file leaves out the (hkl) line when neither the indices nor their positions are
    // written, so its block then has seven lines instead of eight.
    if (pgf && i == 6 && !(p.indices_hkl.write || p.write_position)) continue;
    // When the X legend is the 2theta text, the plot file names the Symbol face for it, whatever
    // face the legend's own font has.
    const bool symbol_face = pgf && i == 1 && p.legend_X.text.trim() == p.legend_2theta.trim();
    o << font_line(pgf ? pgf_labels[i] : labels[i], *fonts[i], symbol_face ? &symbol : nullptr) << '\n';
  }
  return o.str();
}

// The order of the steps matters: positions come before fonts because the default fonts are made
// with the rotations just read, and the symbol font comes last because it copies the final X
// legend font. Without a unit only the defaults are set.
void read_text_items(fio::LineReader* unit) {
  Tavimore_params& p = tavimore_params();
  int32_t* colours[] = {&p.legend_main.color, &p.legend_X.color, &p.legend_Y.color,
                        &p.grad_X.color,      &p.grad_Y.color,   &p.indices_hkl.color};
  for (int32_t* c : colours) *c = 0;
  if (unit && find_section(*unit, "TEXT COLORS")) {
    // The lines are taken by order, not by label, so this list must match the one in
    // write_text_items. An unreadable colour becomes 0 and the next item goes on with the
    // following line.
    for (int32_t* c : colours) {
      int32_t ok = 1;
      read_color(*unit, *c, ok);
      if (ok == 0) *c = 0;
    }
  }

  place(p.legend_main, main_default);
  place(p.legend_X, x_default);
  place(p.legend_Y, y_default);
  place(p.legend_filename, names_default);
  if (unit && find_section(*unit, "LEGENDS POSITIONS AND ROTATION")) {
    // This order, X, Y, title, file names, is that of the lines written by write_text_items and
    // differs from the colours' order, where the title comes first.
    const std::pair<Legend_item*, Position_default> items[] = {
        {&p.legend_X, x_default}, {&p.legend_Y, y_default}, {&p.legend_main, main_default},
        {&p.legend_filename, names_default}};
    for (const auto& [item, fallback] : items) {
      int32_t ok = 1;
      read_legende_positions(*unit, item->position_X, item->position_Y, item->rotation, ok);
      if (ok == 0) place(*item, fallback);
    }
    // A centred title cannot be rotated.
    if (p.legend_main.position_X < 0 && p.legend_main.rotation > p.eps) place(p.legend_main, main_default);
  }

  p.indices_hkl.rotation = 90.0f;
  p.legend_main.font = it::make_font("Times New Roman", 16, fs::bold, p.legend_main.rotation);
  p.legend_X.font = it::make_font("Times New Roman", 14, fs::italic | fs::bold, p.legend_X.rotation);
  p.legend_Y.font = it::make_font("Times New Roman", 14, fs::italic | fs::bold, p.legend_Y.rotation);
  p.legend_filename.font = it::make_font("Courier", 10, 0, 0.0);
  p.grad_X.font = it::make_font("Times New Roman", 12, 0, 0.0);
  p.grad_Y.font = it::make_font("Times New Roman", 12, 0, 0.0);
  p.indices_hkl.font = it::make_font("Times New Roman", 10, 0, p.indices_hkl.rotation);
  p.dialog_box_font = it::make_font("Times New Roman", 12, 0, 0.0);
  p.bold_font = it::make_font("Times New Roman", 11, fs::bold, 0.0);
  if (unit && find_section(*unit, "TEXT FONTS")) {
    for (int32_t* font : block_fonts(p)) {
      std::string rec;
      // When the file ends early, the remaining fonts keep the defaults made above; a line that
      // does not parse likewise keeps its own default.
      if (!unit->next(rec)) break;
      const std::string line = fio::cut_pad(rec, 132);
      read_font_params(line, *font, static_cast<int32_t>(fio::len_trim(line)));
    }
    // The dialog font is made again from its data, and the bold font follows its face and size
    // with the bold bit added, so the two stay a matching pair.
    const it::FontData d = it::font_data(p.dialog_box_font);
    p.dialog_box_font = it::make_font(d.face, d.points, d.style, 0.0);
    p.bold_font = it::make_font(d.face, d.points, d.style | fs::bold, 0.0);
  }
  // Read after the font block, so that the symbol font has the size and style the file gave the X
  // legend.
  const it::FontData x = it::font_data(p.legend_X.font);
  p.symbol_font = it::make_font("Symbol", x.points, x.style, 0.0);
}

// Colours, fonts and positions are written line for line in the order read_text_items expects; a
// line moved here would give its value to another item on the next reading.
std::string write_text_items() {
  Tavimore_params& p = tavimore_params();
  std::ostringstream o;
  const std::pair<const char*, int32_t> colours[] = {
      {"  main title:      ", p.legend_main.color}, {"  X legend:        ", p.legend_X.color},
      {"  Y legend:        ", p.legend_Y.color},    {"  X graduations:   ", p.grad_X.color},
      {"  Y graduations:   ", p.grad_Y.color},      {"  indices:         ", p.indices_hkl.color}};
  o << "[TEXT COLORS]\n";
  for (const auto& [label, colour] : colours) {
    fio::FStr<16> t;
    get_rgb_color(colour, t);
    o << label << t.trim() << '\n';
  }
  o << write_text_fonts("set");
  o << "\n[LEGENDS POSITIONS AND ROTATION]\n";
  // A centred title is written with its negative X, "-1.000" by default, and so is centred again
  // when read back.
  o << position_line("   X legend:     ", p.legend_X) << '\n';
  o << position_line("   Y legend:     ", p.legend_Y) << '\n';
  o << position_line(" main title:     ", p.legend_main) << '\n';
  o << position_line("files names:     ", p.legend_filename) << '\n';
  return o.str();
}

}  // namespace tvm
