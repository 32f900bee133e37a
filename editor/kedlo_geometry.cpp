// The geometry and resolution dialog (302) of one pattern: the geometry list, the resolution
// function and its file (page 121) and the intensity corrections (page 301). In a new job the
// resolution file is read at once and the profile values it supplies are cleared.
#include <string>

#include "editor/kedlo_dialogs.h"
#include "editor/kedlo_pattern_tables.h"
#include "editor/kedlo_state.h"
#include "kit/front_res/front_res.h"
#include "kit/qt/backend.h"
#include "murvlib/murv_messages.h"
#include "refinement/data/kv_resolution.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_limits.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "runtime/errors.h"

namespace kedlo {

namespace res = kit::res;
using namespace dlg;

namespace {

constexpr int32_t Geometry = 302, Irf_Page = 121, Corrections_Page = 301;
constexpr int32_t Geometry_List = 1114, Absorption_List = 1109;
const char* const Synchrotron_Label = "Polarisation factor (Synchroton):";
const char* const Mosaic_Label = "Fraction of mosaic-crystal(transmission):";

// The null pointer asks only whether the number is in the table; the code it maps to is not
// needed.
bool is_irf_radio(int32_t id) { return table_value(Res_Radios, id, nullptr); }

// Each flag says that a choice has a valid selection, either because the model's value was found
// when the pages were filled or because the user touched the control. store_geometry writes only
// flagged choices, so a stored value that the dialog cannot show survives an OK.
struct Choices {
  bool ilo = false, res = false, cor = false, nor = false, iabscor = false;
};

}  // namespace

// Reads the resolution file of pattern c and returns true only if the read neither stopped nor set
// Run_Error. The error is cleared beforehand, so an older failure is not reported as this one, and
// cleared after being shown, so it is not left behind for later checks.
bool read_resolution_for_pattern(int32_t c) {
  kv::Run_State& run = kv::run();
  run.Run_Error.clear();
  kv::data().Irf_Keep_Open = false;  // always from the file's start
  bool stopped = false;  // the stop hook has shown its message
  try {
    kv::Read_Pattern_Irf(c);
  } catch (const fio::ProgramStop&) {
    // The stop ends here and the editor goes on; the caller learns of it through the false result,
    // without a second message box.
    stopped = true;
  }
  // Reached after a normal end and after a stop alike, so the flag is down in both cases.
  kv::data().Irf_Keep_Open = false;
  if (!run.Run_Error.failed) return !stopped;
  murv::Show_Error_Box(std::string(run.Run_Error.text()));
  run.Run_Error.clear();
  return false;
}

namespace {

// The two pages filled from pattern c, with the choices the model already makes.
void fill_geometry(int32_t c, Choices& chosen) {
  const kv::Pattern_Controls& p = kv::pat(c);
  const kv::Run_Controls& r = kv::runc();
  const kv::Run_State& run = kv::run();
  // This is only a preselection: an Ilo found in the table replaces it just below, and this line
  // does not set chosen.ilo.
  if (p.Ins == 10) res::put_option(Geometry_List, 5);
  if (const int32_t option = table_option(Geometries, p.Ilo)) {
    res::put_option(Geometry_List, option);
    chosen.ilo = true;
  }

  // The field calls act on the selected dialog, so each page has to be selected before its fields
  // are filled.
  res::select_dialog(Irf_Page);
  if (const int32_t radio = table_radio(Res_Radios, p.Res)) {
    res::put_radio(radio);
    chosen.res = true;
  }
  // The name field and its browse button are of use only with a resolution kind that needs a file;
  // for kind 0, or one not in the table, both are greyed.
  if (p.Res == 0 || !chosen.res) enable_all({1185, 1105}, false);
  else res::put_text(1185, std::string(run.Irf_File_Name(c).trimmed()));
  // With Uni at 0 both controls are greyed. Otherwise Npr 9 greys 1299 and Npr 10 greys 1298,
  // while any other Npr leaves both live.
  if (p.Uni == 0) {
    enable_all({1298, 1299}, false);
  } else {
    if (p.Npr == 9) enable(1299, false);
    if (p.Npr == 10) enable(1298, false);
  }

  res::select_dialog(Corrections_Page);
  res::put_real_range(1183, 0, 360);
  res::put_real_range(1037, 0, 360);
  if (const int32_t radio = table_radio(Cor_Radios, p.Cor)) {
    res::put_radio(radio);
    chosen.cor = true;
  }
  if (const int32_t radio = table_radio(Nor_Radios, p.Nor)) {
    res::put_radio(radio);
    chosen.nor = true;
  }
  // Sent0 can be edited only when Uni is 0, and the absorption list further down only when it is
  // not. store_geometry repeats both conditions, so a greyed field is never written back.
  if (p.Uni == 0) res::put_real(1183, p.Sent0, "f8.3");
  else enable(1183, false);
  // Rpolarz shares one field between two geometries: Ilo 2 keeps the label already there, Ilo 3
  // gets the synchrotron one. Any other Ilo greys the field, and store_geometry looks at that
  // greyed state to decide whether to read it.
  if (r.Cry == 0) {
    if (p.Ilo == 2) {
      res::put_real(1095, p.Rpolarz, "f9.4");
    } else if (p.Ilo == 3) {
      res::put_text(1184, Synchrotron_Label);
      res::put_real(1095, p.Rpolarz, "f9.4");
    } else {
      enable(1095, false);
    }
    res::put_real(1096, p.Cthm, "f8.4");
    res::put_real(1036, p.MuR_Pair(1), "f8.4");
    res::put_real(1037, p.AsyLim, "f8.2");
  } else {
    enable_all({1095, 1096, 1036, 1037}, false);
  }
  if (p.Uni != 0) {
    // The list counts from 1 and the code from 0, so Iabscor 2 shows as option 3. A code outside 0
    // to 4 selects nothing and leaves the flag down, which keeps the code through an OK.
    if (p.Iabscor >= 0 && p.Iabscor <= 4) {
      res::put_option(Absorption_List, p.Iabscor + 1);
      chosen.iabscor = true;
    }
  } else {
    enable(Absorption_List, false);
  }
}

// OK: the corrections are read first, and a field that does not read stores nothing (false);
// so does a resolution kind without its file. Otherwise pattern c takes the pages' values
// (true).
bool store_geometry(int32_t c, const Choices& chosen) {
  kv::Pattern_Controls& p = kv::pat(c);
  const kv::Run_Controls& r = kv::runc();
  kv::Run_State& run = kv::run();
  Reader rd;
  res::select_dialog(Corrections_Page);
  const bool take_sent0 = p.Uni == 0, take_rpolarz = r.Cry == 0 && is_enabled(1095);
  const float sent0 = take_sent0 ? rd.real(1183, "Correction for iluminated area", p.Sent0, "f8.3") : 0.0f;
  const float rpolarz = take_rpolarz ? rd.real(1095, "Fraction of mosaic-crystal / polarisation factor", p.Rpolarz, "f9.4") : 0.0f;
  float cthm = 0, mur = 0, asylim = 0;
  if (r.Cry == 0) {
    cthm = rd.real(1096, "Monochromator Polarization Correction", p.Cthm, "f8.4");
    mur = rd.real(1036, "Absorption Correction Coefficient (muR):", p.MuR_Pair(1), "f8.4");
    asylim = rd.real(1037, "Peaks below this 2Theta limit are corrected for asymmetry:", p.AsyLim, "f8.2");
  }
  // Radios and list are read now, with their page still selected, and translated to codes only
  // after the other pages have been visited.
  const int32_t cor_radio = res::get_radio(1291), nor_radio = res::get_radio(1110);
  const int32_t absorption = res::get_option(Absorption_List);
  // Nothing has been written to the model at this point, so a field that does not read leaves the
  // pattern untouched. The main dialog is selected again for the loop, which carries on.
  if (!rd.report()) {
    res::select_dialog(Geometry);
    return false;
  }
  res::select_dialog(Geometry);
  if (chosen.ilo) {
    const int32_t option = res::get_option(Geometry_List);
    for (const CodeControl& g : Geometries)
      if (g.control == option) p.Ilo = g.value;
  }
  res::select_dialog(Irf_Page);
  const int32_t res_radio = res::get_radio(1108);
  const std::string name = res::get_text(1185);
  if (!name_fits_a_control_line(fio::trim(name), "resolution file")) return false;
  int32_t kind = 0;
  if (chosen.res && table_value(Res_Radios, res_radio, &kind)) {
    p.Res = kind;
    // The name is replaced only for a kind that uses a file; choosing kind 0 leaves the previous
    // name in the model.
    if (kind != 0) run.Irf_File_Name(c) = name;
  }
  mark_edited();
  // Radio 1108 stands for no resolution file, so the file checks below do not apply to it.
  const bool none = !chosen.res || res_radio == 1108;
  if (!none) {
    // The test is on the trimmed name, so a field holding only blanks counts as missing.
    if (run.Irf_File_Name(c).trimmed().empty()) {
      murv::Show_Error_Box("Filename for IRF is neccessary");
      res::select_dialog(Geometry);
      return false;
    }
    // Only a new job reads the file at this point. The listed profile slots are then zeroed for
    // every phase index up to NPHT, but for pattern c alone; other patterns keep their values.
    if (editor().New_Job) {
      read_resolution_for_pattern(c);
      for (int32_t k = 1; k <= kv::NPHT; ++k)
        for (int32_t slot : Irf_Profile_Slots) kv::params().Phase_Values(k, slot, c) = 0.0f;
    }
  }
  int32_t v = 0;
  if (chosen.cor && table_value(Cor_Radios, cor_radio, &v)) p.Cor = v;
  if (chosen.nor && table_value(Nor_Radios, nor_radio, &v)) p.Nor = v;
  if (take_sent0) p.Sent0 = sent0;
  if (r.Cry == 0) {
    if (take_rpolarz) p.Rpolarz = rpolarz;
    p.Cthm = cthm;
    p.MuR_Pair(1) = mur;
    p.AsyLim = asylim;
  }
  // The reverse of the shift made when filling: option 3 is stored as Iabscor 2, and an option
  // outside 1 to 5 is ignored.
  if (p.Uni != 0 && chosen.iabscor && absorption >= 1 && absorption <= 5) p.Iabscor = absorption - 1;
  return true;
}

}  // namespace

// Fills the pages for pattern c, then runs the message loop. The chosen flags are shared through
// it: filling sets the first ones, field messages add to them, and store_geometry reads them on
// OK.
void Dialog_PatGeometry(int32_t c) {
  kv::Pattern_Controls& p = kv::pat(c);
  const kv::Run_Controls& r = kv::runc();
  Choices chosen;
  res::load_dialog(Geometry);
  res::put_dialog_title("Pattern Diffraction Geometry Information: " + pattern_word(c));
  fill_geometry(c, chosen);

  // Filling ends with the corrections page selected, so the main dialog is selected again before
  // it starts.
  res::select_dialog(Geometry);
  start_dialog(Geometry);
  while (true) {
    const kit::Message m = res::wait_message();
    if (m.kind == kit::MsgKind::FieldChanged && m.value1 == m.value2) {
      const int32_t id = m.value1;
      // The message's window is tested along with the control number, so a change counts only on
      // the page that owns the control.
      if (m.win == Irf_Page && is_irf_radio(id)) {
        chosen.res = true;
        res::select_dialog(Irf_Page);
        enable_all({1185, 1105}, id != 1108);
      } else if (m.win == Corrections_Page) {
        // A touched radio counts as a choice even when the model's code had none to show, so OK
        // may now replace that code.
        if (table_value(Cor_Radios, id, nullptr)) chosen.cor = true;
        if (table_value(Nor_Radios, id, nullptr)) chosen.nor = true;
        if (id == Absorption_List) chosen.iabscor = true;
      } else if (m.win == Geometry && id == Geometry_List) {
        chosen.ilo = true;
        // With any other Cry the new geometry waits for OK, and the label on the corrections page
        // is left alone.
        if (r.Cry == 0) {
          // The geometry is stored at once (a later Cancel keeps it).
          const int32_t option = res::get_option(Geometry_List);
          int32_t ilo = 0;
          for (const CodeControl& g : Geometries)
            if (g.control == option) ilo = g.value;
          if (option >= 1 && option <= 5) {
            p.Ilo = ilo;
            mark_edited();
          }
          res::select_dialog(Corrections_Page);
          res::put_text(1184, option == 5 ? Synchrotron_Label : Mosaic_Label);
        }
      }
      // The branches above may leave a page selected; the next message expects the main dialog.
      res::select_dialog(Geometry);
    } else if (is_button(m, 1105)) {
      std::string name;
      res::select_file(kit::qt::file_flags::must_exist, "Instrumental Resolution File|*.irf|", "Korvalin Input Files",
                       name);
      // The extension is added only when the name has no dot at all: "bank1" becomes "bank1.irf",
      // while "bank1.dat" stays as it is.
      if (res::exit_button() != 1) name.clear();
      else if (name.find('.') == std::string::npos) name += ".irf";
      res::select_dialog(Irf_Page);
      res::put_text(1185, name);
      res::select_dialog(Geometry);
    } else if (is_button(m, 9)) {
      help("dialog_patgeometry.htm");
    } else if (is_button(m, 1)) {
      // A refused OK goes straight back to waiting, skipping the close test for this message, so
      // the dialog stays open with what was typed.
      if (store_geometry(c, chosen)) break;
      continue;
    }
    if (dialog_closed(Geometry, m)) break;
  }
  finish_dialog(Geometry);
}

}  // namespace kedlo
