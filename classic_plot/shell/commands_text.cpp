// The Text menu's cases (800-820): reflection texts, legends, text colours and fonts.
#include "classic_plot/records/menu_module.h"
#include "classic_plot/shell/command_steps.h"
#include "classic_plot/shell/commands.h"
#include "classic_plot/pattern_io/loading.h"
#include "classic_plot/dialogs/dialogs.h"
#include "classic_plot/drawing/list_windows.h"
#include "kit/front_items/front_items.h"

namespace tvm {

namespace {

namespace it = kit::items;
using namespace cmd;

// Runs the numbered text commands: reflection texts, file names, legends, graduations, and the
// colour and font of each text. Colours and fonts are driven by two tables whose rows give the
// prompt, the log text and a function returning the address of the field in store(). The command
// number minus the first number of its group is the row index, so row order and command numbers
// must change together. Template wrappers turn each number into a function without arguments that
// fits the command table.
void open_reflections() { open_reflections_file(); }

void reflexion_text() {
  Tavimore_params& p = store();
  // The order of the tests decides the dialog: peaks from a search or a reflection file win over
  // the Rietveld and MIC types. If none of the tests holds, nothing opens.
  if (p.file_type.PLV || p.peak_search || p.reflexion_file) {
    const std::vector<int32_t> shown = patterns_on_screen();
    // An empty screen gives 0, which the range test on k below turns into a wavelength of 0.
    p.first_file_on_screen = shown.empty() ? 0 : shown.front();
    const int32_t k = p.nb_pattern_to_plot == 1 ? p.num_file_on_screen : p.first_file_on_screen;
    // longueur_d_onde counts from 1; a number outside it gives 0, which means no wavelength is
    // known.
    p.lambda = k >= 1 && k <= static_cast<int32_t>(p.longueur_d_onde.size()) ? p.longueur_d_onde(k) : 0.0f;
    // The 2theta and d dialog needs a wavelength above eps and an X axis in 2theta; otherwise the
    // simpler dialog opens.
    if (p.lambda > p.eps && p.X_space == 1) reflexion_text_dialog_box_2t_d();
    else reflexion_text_dialog_box1();
  } else if (p.file_type.RIETVELD) {
    // Set before the dialog opens: 2 phases give 4 * 2 + 3 = 11 items.
    p.nb_item = 4 * p.NPHASE + 3;  // the per-phase dialog's items
    reflexion_text_dialog_box3();
  } else if (p.file_type.MIC) {
    // Such a file has no phase count of its own, so the dialog is sized as for one phase, 7 items,
    // and the count goes back to 0 afterwards.
    p.NPHASE = 1;
    p.nb_item = 4 * p.NPHASE + 3;
    if (p.hkl_indices) reflexion_text_dialog_box3();
    else reflexion_text_dialog_box1();
    p.NPHASE = 0;
  }
}

void reflexions_list() {
  Tavimore_params& p = store();
  log("> Display the reflexions list");
  if (it::window_exists(p.reflexions_list_window)) it::destroy_window(p.reflexions_list_window);
  display_liste_reflexions();
}

void file_names() {
  Tavimore_params& p = store();
  p.legend_filename.write = !p.legend_filename.write;
  // Item 803 is this command's own menu entry; its tick follows the flag just flipped.
  set_menu_item_state(803, p.legend_filename.write ? it::menu_flag::checked : it::menu_flag::enabled);
  log(p.legend_filename.write ? "> Write files names on screen" : "> Don't write files names on screen");
  // The PRF file name follows the same switch, so both must be set before the redraw.
  p.legend_PRF_filename.write = p.legend_filename.write;
  redraw();
}

void legend_text() {
  log(" Enter X, Y, main legends");
  dialog_box_legende();
  // The dialog reports through change_legende here, not click_on_ok.
  if (store().change_legende) redraw();
}

void write_graduations() {
  const Tavimore_params& p = store();
  dialog_box_write_grad();
  log("> Write or not graduations: ");
  log(p.grad_X.write ? " . on X axis: Y" : " . on X axis: N");
  log(p.grad_Y.write ? " . on Y axis: Y" : " . on Y axis: N");
}

void negative_graduations() {
  Tavimore_params& p = store();
  p.write_neg_grad = !p.write_neg_grad;
  log(p.write_neg_grad ? "> Write Y negative graduations" : "> Don't write Y negative graduations");
  redraw();
}

// One text colour command. field returns an address only when called, so building the table does
// not touch the store.
struct Colour_row {
  int32_t number;
  const char* title;
  int32_t* (*field)();
  const char* chosen;
  const char* cancelled;
};

const Colour_row colour_rows[] = {
    {807, "Select color for main legend text:", [] { return &store().legend_main.color; },
     " > Select main legend color: ", "> Select main legend color: "},
    {808, "Select color for X legend text:", [] { return &store().legend_X.color; }, " > Select X legend color: ",
     "> Select X legend color: "},
    {809, "Select color for Y legend text:", [] { return &store().legend_Y.color; }, " > Select Y legend color: ",
     "> Select Y legend color: "},
    {810, "Select color for X graduations text:", [] { return &store().grad_X.color; },
     " > Select X graduations color: ", "> Select X graduations color"},
    {811, "Select color forY graduations text:", [] { return &store().grad_Y.color; },
     " > Select Y graduations color: ", "> Select Y graduations color: "},
    {812, "Select color for (hkl) indices:", [] { return &store().indices_hkl.color; },
     " > Select (hkl) indices color: ", "> Select (hkl) indices color: "},
};

void text_colour(int32_t number) {
  // Rows are found by position: 810 gives row 3, the X graduations. A row added, removed or moved
  // shifts those after it.
  const Colour_row& r = colour_rows[number - 807];
  const int32_t colour = it::choose_color(r.title);
  // A negative colour means no choice: the field stays as it is and only the cancelled text is
  // logged.
  if (colour < 0) return log(r.cancelled);
  *r.field() = colour;
  redraw();
  // The parameter number hides the helper of the same name, hence the cmd:: prefix.
  log(r.chosen + cmd::number(colour));
}

// Fixes the number at compile time, as the functions in the command table take no argument.
template <int32_t N>
void colour_case() {
  text_colour(N);
}

// One font command. A null rotation marks a text that is not turned, and text_font() tests for it
// before calling.
struct Font_row {
  const char* title;
  float* (*rotation)();  // none: the font is not turned
  int32_t* (*field)();
  const char* text;
};

// Row order follows commands 813 to 819, starting with the title.
const Font_row font_rows[] = {
    {"Select a font for the title:", [] { return &store().legend_main.rotation; },
     [] { return &store().legend_main.font; }, " > Select main legend font: "},
    {"Select a font for X legend text:", [] { return &store().legend_X.rotation; },
     [] { return &store().legend_X.font; }, " > Select X legend font: "},
    {"Select a font for the Y legende text:", [] { return &store().legend_Y.rotation; },
     [] { return &store().legend_Y.font; }, " > Select Y legend font: "},
    {"Select a font for X graduations: ", nullptr, [] { return &store().grad_X.font; },
     " > Select X graduations font: "},
    {"Select a font for Y gradutions: ", nullptr, [] { return &store().grad_Y.font; },
     " > Select Y graduations font: "},
    {"Select a font for file names: ", nullptr, [] { return &store().legend_filename.font; },
     " > Select file name font: "},
    {"Select a font for (hkl) indices:", [] { return &store().indices_hkl.rotation; },
     [] { return &store().indices_hkl.font; }, " > Select (hkl) indices font: "},
};

void text_font(int32_t number) {
  const Font_row& r = font_rows[number - 813];
  // The current rotation of the text is passed to the font choice; rows without one pass 0.
  const int32_t font = it::choose_font(r.title, r.rotation ? static_cast<double>(*r.rotation()) : 0.0);
  // Here 0 means no choice, unlike the colours, where 0 is valid and a negative number cancels.
  if (font == 0) return;
  *r.field() = font;
  // Only the X legend font, row 1, also raises modif_font, and it does so before the redraw.
  if (number == 814) store().modif_font = true;
  log(r.text + cmd::number(font));
  redraw();
}

template <int32_t N>
void font_case() {
  text_font(N);
}

void legends_positions() {
  Tavimore_params& p = store();
  log(" > Change X_axis, Y_axis, main legend positions and rotation values: ");
  // Lowered first so that only an OK in this dialog leads to a redraw.
  p.click_on_ok = false;
  select_legends_positions();
  if (p.click_on_ok) redraw();
}

// The wrappers must stay within their tables: 807 to 812 for colours and 813 to 819 for fonts,
// since neither lookup checks its index.
const Command_case cases[] = {
    {800, open_reflections},    {801, reflexion_text},       {802, reflexions_list},   {803, file_names},
    {804, legend_text},         {805, write_graduations},    {806, negative_graduations},
    {807, colour_case<807>},    {808, colour_case<808>},     {809, colour_case<809>},  {810, colour_case<810>},
    {811, colour_case<811>},    {812, colour_case<812>},     {813, font_case<813>},    {814, font_case<814>},
    {815, font_case<815>},      {816, font_case<816>},       {817, font_case<817>},    {818, font_case<818>},
    {819, font_case<819>},      {820, legends_positions},
};

}  // namespace

std::span<const Command_case> text_commands() { return cases; }

}  // namespace tvm
