// The simple-calculation template (213): turns the model into a one-pattern, one-phase job
// that calculates a powder pattern from a structure, for X-rays, neutrons or time of flight,
// with the default resolution or a resolution file. The structure comes from an import made
// before (the conversion commands) or from the dialog's own import buttons; without one, OK
// starts a blank job. The cell, group and atom grids only show phase 1: OK reads the radio
// groups and the file name alone.
#include <algorithm>
#include <string>

#include "editor/kedlo_dialogs.h"
#include "editor/kedlo_imports.h"
#include "editor/kedlo_irf_file.h"
#include "editor/kedlo_state.h"
#include "kit/front_res/front_res.h"
#include "kit/qt/backend.h"
#include "murvlib/murv_messages.h"
#include "refinement/run/kv_array_allocation.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"

namespace kedlo {

namespace res = kit::res;
using namespace dlg;

namespace {

constexpr int32_t Template = 213, Cell_Page = 252, Atoms_Page = 259;
constexpr int32_t Xray = 1377, Neutron = 1379, Tof = 1384;
constexpr int32_t Ascii = 1456, Cif = 1452, Shelx = 1451;
constexpr int32_t Default_Res = 1245, Irf_Radio = 1450, Irf_Name = 1370, Browse = 1105;
constexpr int32_t Cell_Grid = 1372, Group_Symbol = 1373, Magnetic = 1375, Operators = 1390, Operator_Grid = 1376;
constexpr int32_t Atom_Grid = 1374, Moment_Grid = 1395;
constexpr int32_t Max_Rows = 100;

// Whether the model holds phase 1 in pattern 1 to show and to complete.
bool has_phase() {
  return kv::arrays().Refinement_Arrays_Allocated && kv::dims().npatt >= 1 && kv::runc().Nph >= 1;
}

// Phase 1 of pattern 1 in the display grids: the cell, the group's symbol and the atoms.
void show_structure() {
  res::select_dialog(Cell_Page);
  enable_all({Operators, Operator_Grid}, false);
  res::select_dialog(Atoms_Page);
  enable(Moment_Grid, false);
  if (!has_phase()) return;
  res::select_dialog(Cell_Page);
  for (int32_t k = 0; k < 6; ++k)
    res::put_cell_real(Cell_Grid, k + 1, 1, kv::params().Phase_Values(1, kv::PS_Cell_A + k, 1), k < 3 ? "f11.6" : "f11.3");
  res::put_text(Group_Symbol, std::string(kv::ph(1).Spg_Symbol.view()));
  res::select_dialog(Atoms_Page);
  const int32_t nat = std::clamp(kv::ph(1).Nat, 0, std::min<int32_t>(Max_Rows, int32_t(kv::model().Atoms.size())));
  res::grid_rows(Atom_Grid, nat);
  res::grid_rows(Moment_Grid, nat);
  for (int32_t i = 1; i <= nat; ++i) {
    const kv::Atom_Record& a = kv::atom(i);
    res::grid_row_label(Atom_Grid, i, "Atom #" + std::to_string(i));
    res::put_cell_text(Atom_Grid, 1, i, std::string(a.Atom_Label.view().substr(0, 6)));
    res::put_cell_text(Atom_Grid, 2, i, std::string(a.Typ.view().substr(0, 4)));
    for (int32_t k = 0; k < 5; ++k)
      res::put_cell_real(Atom_Grid, 3 + k, i, kv::params().Atom_Values(i, kv::AS_X + k), "f10.5");
  }
}

// The operator grid under the magnetic check box and the spinner: enabled with n rows while
// the box is ticked and n is above 0.
void operator_rule(bool magnetic) {
  res::select_dialog(Cell_Page);
  enable(Operators, magnetic);
  const int32_t n = res::get_integer(Operators);
  const bool rows = magnetic && res::last_error() == res::no_error && n > 0;
  if (rows) res::grid_rows(Operator_Grid, std::min(n, Max_Rows));
  enable(Operator_Grid, rows);
}

// A fresh one-pattern, one-phase job with the editor's defaults.
void blank_job() {
  if (!kv::arrays().Refinement_Arrays_Allocated) {
    kv::Read_Dimension_File();
    kv::Allocate_Refinement_Arrays();
  }
  Set_Editor_Defaults();
  kv::front().File_Code(1) = "";
  kv::runc().Nph = 1;
  kv::dims().npatt = 1;
  kv::php(1, 1).Contrib = 1;
  kv::runc().Old_Format_Flag = true;
  kv::runc().Pcr = 1;
  if (kv::runc().Pcr_Title.trimmed().empty()) kv::runc().Pcr_Title = "COMM ";
}

// The resolution file named on the dialog for pattern 1: its kind, and for a kind other than
// 0 its values read and the profile slots that the file supplies cleared. False (the name and
// kind as they were) when the file's values could not be read.
bool take_resolution_file(const std::string& name) {
  kv::Pattern_Controls& p = kv::pat(1);
  fio::PathText& file = kv::run().Irf_File_Name(1);
  const std::string old_file(file.trimmed());
  const int32_t old_res = p.Res;
  file = name;
  p.Res = Read_IRF_Kind(name);
  if (p.Res == 0) return true;
  if (!read_resolution_for_pattern(1)) {
    file = old_file;
    p.Res = old_res;
    return false;
  }
  for (int32_t slot : Irf_Profile_Slots) kv::params().Phase_Values(1, slot, 1) = 0.0f;
  if (p.Res == 5) kv::php(1, 1).Npr = 9;
  if (p.Res == 6) kv::php(1, 1).Npr = 10;
  return true;
}

// OK: the job completed from the radio groups and the file name. False when the dialog stays
// open (the unsaved job kept, or the resolution file missing or unreadable). Without a
// structure the blank job replaces the whole model, after the question about an edited job;
// once made it is the job that a repeated OK completes.
bool complete_job(bool& structure) {
  if (!structure) {
    if (!confirm_unsaved_job()) return false;
    blank_job();
    structure = true;
  }
  EditorState& e = editor();
  e.New_Job = true;
  mark_edited();
  kv::Pattern_Controls& p = kv::pat(1);
  p.Ls2 = 4;
  res::select_dialog(Template);
  switch (res::get_radio(Xray)) {
    case Neutron: p.Job = 3; break;
    case Tof:
      p.Job = -3;
      p.Uni = 1;
      break;
    default: p.Job = 2; break;
  }
  if (res::get_radio(Default_Res) == Irf_Radio) {
    const std::string name = fio::strip(res::get_text(Irf_Name));
    if (!name_fits_a_control_line(name, "resolution file")) return false;
    if (name.empty()) {
      murv::Show_Error_Box("Instrumental Resolution File is neccesary...");
      return false;
    }
    if (!take_resolution_file(name)) return false;
  }
  p.Prf = 3;
  return true;
}

}  // namespace

void Dialog_Template(const std::string& kind) {
  res::load_dialog(Template);
  res::select_dialog(Cell_Page);
  res::put_colours(Operators, kit::no_colour, 65535);
  enable_all({Operators, Operator_Grid}, false);
  res::select_dialog(Atoms_Page);
  enable(Moment_Grid, false);  // no magnetic phase yet
  res::select_dialog(Template);
  enable_all({Irf_Name, Browse}, false);
  // A kind says a structure was imported just before; a cancelled import left none to use.
  bool structure = false, magnetic = false;
  if (!kind.empty() && has_phase()) {
    show_structure();
    structure = true;
  }
  res::select_dialog(Template);
  res::show_dialog(res::Show::SemiModeless);
  res::enable_messages(kit::MsgKind::FieldChanged, true);
  probe(Template, nullptr);
  while (true) {
    const kit::Message m = res::wait_message();
    if (closed(m, Template)) break;
    res::select_dialog(Template);
    if (is_button(m, 1)) {
      if (complete_job(structure)) break;
    } else if (is_button(m, Ascii) || is_button(m, Cif) || is_button(m, Shelx)) {
      // Only a chosen file is an imported structure.
      const bool chosen = is_button(m, Cif) ? Pick_CIF_File() : is_button(m, Shelx) ? Pick_Shelx_File()
                                                                                      : Pick_ASCII_Structure_File();
      if (chosen && has_phase()) {
        structure = true;
        show_structure();
      }
    } else if (is_button(m, Browse)) {
      std::string name;
      res::select_file(0, "Name of Intrumental Resolution File|*.irf|", "IRF Files", name);
      if (res::exit_button() == 1) {
        const std::size_t slash = name.find_last_of("/\\");
        const std::size_t dot = name.rfind('.');
        if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) name += ".irf";
        res::select_dialog(Template);
        res::put_text(Irf_Name, name);
      }
    } else if (is_button(m, kit::id_help)) {
      help("dialog_template.htm");
    } else if (m.kind == kit::MsgKind::FieldChanged && m.win == Template) {
      enable_all({Irf_Name, Browse}, res::get_radio(Default_Res) == Irf_Radio);
    } else if (m.kind == kit::MsgKind::FieldChanged && m.win == Cell_Page) {
      res::select_dialog(Cell_Page);
      if (changed(m, Magnetic) || m.value2 == Magnetic) {
        magnetic = res::get_check(Magnetic);
        operator_rule(magnetic);
      } else if (changed(m, Operators) || m.value2 == Operators) {
        operator_rule(magnetic);
      }
    } else if ((m.kind == kit::MsgKind::FieldChanged && m.win == Atoms_Page) ||
               (m.kind == kit::MsgKind::TabChanged && m.page_entered == Atoms_Page)) {
      res::select_dialog(Atoms_Page);
      enable(Moment_Grid, magnetic);
    }
    res::select_dialog(Template);
    probe(Template, &m);
  }
  finish_dialog(Template);
}

}  // namespace kedlo
