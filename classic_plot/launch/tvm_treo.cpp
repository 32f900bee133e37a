// The TREOR90 input builder. Only the spacing code is kept between uses; the cell limits
// and the figure of merit start from their defaults each time, and the wavelength edited is
// that of the curve on screen.
#include "classic_plot/launch/tvm_treo.h"

#include <string>
#include <vector>

#include "classic_plot/utilities/dialog_order.h"
#include "classic_plot/launch/indexing_inputs.h"
#include "classic_plot/records/launch_state.h"
#include "classic_plot/launch/tvm_text.h"
#include "classic_plot/utilities/os_services.h"
#include "classic_plot/records/tavimore_params.h"
#include "runtime/format.h"

namespace tvm {

namespace it = kit::items;
namespace kind = it::item_kind;

namespace {

// Defaults offered at each opening of the dialog. A zero or negative MONO or MERIT leaves its
// keyword out of the file, and such a CEM is written as 20.
struct Treor_values {
  float VOL = 1500.0f, MONO = 125.0f, CEM = 20.0f, zero_shift = 0.0f, MERIT = 10.0f;
};

// Positions in the list that build() fills, labels counted: the title label is 0, its field 1, the
// three radio buttons 3 to 5, VOL 8. Adding, removing or moving an item in build() means
// renumbering these, or read_back reads the wrong field.
enum : std::size_t { title_field = 1, first_spacing = 3, vol = 8, mono = 10, cem = 12, wave = 15, zero = 17, merit = 20 };

// X_space 1 proposes code 3 and X_space 3 proposes code 4; any other scale passes 0. shown_choice
// settles between that and the kept choice.
it::DialogItems build(const Treor_values& v, const std::string& title, int32_t choice) {
  const Tavimore_params& p = tavimore_params();
  // TREOR's codes 2, 3, 4 are the buttons θ, 2θ, d.
  const int32_t shown = shown_choice(p.X_space == 1 ? 3 : p.X_space == 3 ? 4 : 0, choice);
  it::DialogItems items{static_text("* Title:", 10, 10, 0, true), text_edit(title, 50, 10, 200),
                        static_text("* Spacing data type:", 10, 20, 0, true)};
  const char* spacings[] = {"1:  Theta bragg in degrees", "2:  2-theta angle in degrees", "3:  d-spacing in angstroms"};
  for (int32_t k = 0; k < 3; ++k) items.push_back(dlg::radio(spacings[k], shown == k + 2, 20, 30 + 10 * k, 200));
  items.push_back(static_text("* Unit cell limits:", 10, 65, 100, true));
  // The literal is split after \xC5 because a hex escape takes in every hex digit that follows:
  // unsplit, the 3 would become part of the character code.
  items.push_back(static_text("VOLmax (\xC5" "3)      :", 20, 80, 60));
  items.push_back(number_field(v.VOL, 80, 80));
  items.push_back(static_text("BETAmax (\xB0)      :", 130, 80, 60));
  items.push_back(number_field(v.MONO, 190, 80));
  items.push_back(static_text("Cell edge max (A):", 20, 90, 60));
  items.push_back(number_field(v.CEM, 80, 90));
  items.push_back(static_text("* Experimental parameters:", 10, 105, 200, true));
  items.push_back(static_text("Wavelength (\xC5):", 20, 115, 60));
  items.push_back(number_field(screen_wavelength(), 80, 115));
  items.push_back(static_text("zero_shift:", 130, 115, 60));
  items.push_back(number_field(v.zero_shift, 190, 115));
  items.push_back(static_text("* Figure of merit as stop limit:", 10, 130, 200, true));
  items.push_back(static_text("MERIT:", 20, 140, 50));
  items.push_back(number_field(v.MERIT, 75, 140));
  items.push_back(dlg::button(kind::ok, 50, 165));
  items.push_back(dlg::button(kind::cancel, 150, 165));
  return items;
}

// Stops at the first field that does not read. What was read before it is already stored, so a new
// spacing choice is kept even when false is returned.
bool read_back(const it::DialogItems& items, Treor_values& v, std::string& title, int32_t& choice) {
  const Tavimore_params& p = tavimore_params();
  title = title_from_field(items[title_field].text);
  const int32_t spacing = dlg::radio_code(items, first_spacing, 3);
  // Button 0 is code 2, so the third button gives 4. A negative result, no button set, keeps the
  // earlier choice.
  if (spacing >= 0) choice = spacing + 2;
  if (!field_real(items[vol], v.VOL) || !field_real(items[mono], v.MONO) || !field_real(items[cem], v.CEM))
    return false;
  // Read into a copy so that an unreadable field leaves the wavelength of the curve on screen as
  // it was.
  float wavelength = screen_wavelength();
  if (!field_real(items[wave], wavelength)) return false;
  screen_wavelength() = wavelength < p.eps ? 1.5405981f : wavelength;
  // The zero shift must read, but TREOR90 takes none from this file.
  return field_real(items[zero], v.zero_shift) && field_real(items[merit], v.MERIT);
}

std::vector<std::string> treor_lines(const Treor_values& v, const std::string& title, int32_t choice) {
  const float wavelength = screen_wavelength();
  std::vector<std::string> out{"! DATA FILE: " + screen_title(), fio::line("(a,i3)", "! INSTRM:", screen_format())};
  const std::string wave = wave_comment(wavelength);
  if (!wave.empty()) out.push_back(wave);
  out.push_back(" " + fio::trim(title.empty() ? std::string(" TREOR input parameters: ") : title));
  for (const std::string& row : peak_rows(index_points())) out.push_back(row);
  // The blank row parts the peak rows from the keywords, which run up to END*.
  out.push_back(" ");
  out.push_back(fio::line("(a,i1,a)", "  CHOICE=", choice, ","));
  out.push_back(fio::line("(a,f8.5,a)", "  WAVE=", wavelength, ","));
  if (v.MONO > 0) out.push_back(fio::line("(a,f6.2,a)", "  MONO=", v.MONO, ","));
  // A format with no decimals still writes the point: 1500 becomes "  VOL=  1500.,".
  out.push_back(fio::line("(a,f7.0,a)", "  VOL=", v.VOL, ","));
  out.push_back(fio::line("(a,f5.0,a)", "  CEM=", v.CEM > 0 ? v.CEM : 20.0f, ","));
  if (v.MERIT > 0) out.push_back(fio::line("(a,f5.0,a)", "  MERIT=", v.MERIT, ","));
  out.push_back("  END*");
  return out;
}

}  // namespace

void dialog_box_treor() {
  Tavimore_params& p = tavimore_params();
  Launch_state& s = launch_state();
  Treor_values v;
  if (p.help_files) treor_ins_affichage();
  std::string title = legend_title();
  // Set before build(), which shows this value in its field; the change stays even if the dialog
  // is cancelled.
  if (screen_wavelength() < 0.01f) screen_wavelength() = p.wave_cu_Ka.Ka1;
  it::DialogItems& items = index_box_items(Index_box::treor);
  items = build(v, title, s.treor_choice);
  it::DialogPlacement at;
  at.width = 300, at.height = 185;
  const int32_t answer = it::dialog_box(items, "Input parameters for TREOR", at, false, p.dialog_box_font);
  // Becomes true only once the input file is written, so the questions below never concern a file
  // that was not made.
  p.click_on_ok = false;
  if (answer == kind::ok) {
    if (!read_back(items, v, title, s.treor_choice)) return;
    p.file_name.TREOR = index_file_name(".inp");
    if (!write_index_file(p.file_name.TREOR.trim(), treor_lines(v, title, s.treor_choice))) return;
    p.info_box = it::message_box(p.file_name.TREOR.trim() + " file has been created", "Tavimore message:");
    p.click_on_ok = true;
  }
  // The user may have closed the guide already, hence the existence test besides the handle.
  // Cancel also comes through here, then leaves before the questions.
  if (s.treor_ins_window != 0 && it::window_exists(s.treor_ins_window)) it::destroy_window(s.treor_ins_window);
  if (!p.click_on_ok) return;
  if (index_question("Edit WTREOR90 input file ?")) edition_fichier(p.file_name.TREOR.trim());
  // Asked whatever the answer about editing was.
  if (index_question("Run WTREOR90 ?"))
    execute(p.num_treor, p.treor.trim(), p.treor.trim(), p.file_name.TREOR.trim());
}

}  // namespace tvm
