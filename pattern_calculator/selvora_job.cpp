// The job dialog 102: its fields enabled with the job's commands, emptied by New, read into the
// job with one message per group that does not read, and filled from the job.
#include <algorithm>
#include <string>

#include "kit/core/os.h"
#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "murvlib/murv_messages.h"
#include "pattern_calculator/selvora_window.h"

namespace selvora {

namespace {

namespace res = kit::res;
using kit::FieldState;

// The kit's conversion indicator over a group of reads: set by any read that fails.
struct Reads {
  // Stays set once a read has failed, so several reads can be made in a row and tested once. The
  // readers return a number even then; callers must look at bad before relying on it.
  bool bad = false;
  float real(int32_t field) {
    const double v = res::get_real(field);
    bad = bad || res::last_error() != res::no_error;
    return float(v);
  }
  // Reads row 1, for the grids that have a single row; columns count from 1.
  float cell(int32_t field, int32_t col) {
    const double v = res::get_cell_real(field, col, 1);
    bad = bad || res::last_error() != res::no_error;
    return float(v);
  }
  int32_t cell_integer(int32_t field, int32_t col) {
    const int32_t v = res::get_cell_integer(field, col, 1);
    bad = bad || res::last_error() != res::no_error;
    return v;
  }
  float cell_at(int32_t field, int32_t col, int32_t row) {
    const double v = res::get_cell_real(field, col, row);
    bad = bad || res::last_error() != res::no_error;
    return float(v);
  }
};

// Shows the message of a group that did not read.
bool refused(Selvora_State& st, const char* message) {
  // The result is false every time, which lets a reading function show its message and stop with
  // return refused(...).
  murv::Show_Error_Box(message);
  st.Command_State = command_state::failed;
  return false;
}

void put_state(int32_t field, bool on) { res::put_state(field, on ? FieldState::Enabled : FieldState::Disabled); }

void clear_grid_row(int32_t field, int32_t columns) {
  for (int32_t c = 1; c <= columns; ++c) res::put_cell_text(field, c, 1, "");
}

// The atom grid with `rows` rows, the first n of them enabled and the rest up to `limit`
// read-only.
void atom_rows(int32_t n, int32_t rows, int32_t limit) {
  // With n = 3, rows = 5 and limit = 5, rows 1 to 3 can be edited and 4 and 5 are read-only. With
  // n = 7 and rows = 7 the second loop does not run, and every row can be edited.
  res::grid_rows(ctl::atoms, rows);
  for (int32_t r = 1; r <= std::min(n, rows); ++r)
    for (int32_t c = 1; c <= 7; ++c) res::put_cell_state(ctl::atoms, c, r, FieldState::Enabled);
  for (int32_t r = n + 1; r <= std::min(limit, rows); ++r)
    for (int32_t c = 1; c <= 7; ++c) res::put_cell_state(ctl::atoms, c, r, FieldState::ReadOnly);
}

// Fills the job as it goes, so a refusal leaves the title, the group and the cell numbers already
// replaced. It has to run before read_atoms, which needs Job_Group.
bool read_structure(Selvora_State& st) {
  st.job.Title = res::get_text(ctl::title);
  st.Spg_Symbol = res::get_text(ctl::group);
  // Starts from an empty record, so nothing of the previous group can remain in it.
  st.Job_Group = murv::Space_Group{};
  murv::Set_SpaceGroup(st.Spg_Symbol.trimmed(), st.Job_Group);
  Reads r;
  // One grid row holds all six numbers: columns 1 to 3 are the lengths, 4 to 6 the angles, each
  // moved to a zero-based index.
  for (int32_t c = 1; c <= 3; ++c) st.Cell_Lengths[std::size_t(c - 1)] = r.cell(ctl::cell, c);
  for (int32_t c = 4; c <= 6; ++c) st.Cell_Angles[std::size_t(c - 4)] = r.cell(ctl::cell, c);
  if (r.bad) return refused(st, "Problems reading cell parameters!");
  // Numbers that read but whose volume or metric single precision cannot hold (an edge of
  // 1e38) would give a pattern of numbers that are not ones.
  murv::set_crystal_cell(st.Cell_Lengths, st.Cell_Angles, st.Job_Cell);
  if (murv::crys_error.failed) return refused(st, "The cell parameters describe no cell!");
  return true;
}

bool read_supercell(Selvora_State& st) {
  st.Supercell_On = res::get_check(ctl::supercell);
  // Without a supercell its fields are not read, and the displacement and dimensions in the job
  // keep their values.
  if (!st.Supercell_On) return true;
  Reads r;
  st.RandomB = r.real(ctl::random);
  if (r.bad) return refused(st, "Problem reading Random distortion parameter!");
  for (int32_t c = 1; c <= 3; ++c) st.Supercell_N[std::size_t(c - 1)] = r.cell_integer(ctl::lomerine, c);
  // Each dimension counts cells along an axis, so 1 is the least that still leaves a cell; 0 and
  // negative numbers are refused.
  if (r.bad || std::any_of(st.Supercell_N.begin(), st.Supercell_N.end(), [](int32_t n) { return n < 1; }))
    return refused(st, "Problem reading the Lomerine dimensions!");
  return true;
}

// Needs the space group that read_structure has just set, since the multiplicity of each site is
// worked out from it.
bool read_atoms(Selvora_State& st) {
  const int32_t n = res::get_integer(ctl::atom_count);
  if (n <= 0) return refused(st, "No atoms was defined!");
  murv::Alloc_Atom_List(n, st.Job_Atoms);
  // Bounded by the grid as well as by the count, so that no row is asked for that the grid does
  // not have.
  for (int32_t i = 1; i <= n && i <= res::grid_row_count(ctl::atoms); ++i) {
    murv::Atom_Site& a = st.Job_Atoms.atom(i);
    a.label = res::get_cell_text(ctl::atoms, 1, i);
    a.chem_symbol = res::get_cell_text(ctl::atoms, 2, i);
    a.scatt_symbol = a.chem_symbol.view();
    // A new indicator for each atom: the first row that does not read ends the whole read.
    Reads r;
    a.x = {r.cell_at(ctl::atoms, 3, i), r.cell_at(ctl::atoms, 4, i), r.cell_at(ctl::atoms, 5, i)};
    a.biso = r.cell_at(ctl::atoms, 6, i);
    a.occ = r.cell_at(ctl::atoms, 7, i);
    if (r.bad) return refused(st, "Problem reading atoms parameters!");
    // The site multiplicity that the listing shows, as the structure reader gives it.
    a.mult = murv::get_multip_pos(a.x, st.Job_Group);
  }
  return true;
}

bool read_instrument(Selvora_State& st) {
  Powder_Job& j = st.job;
  Reads r;
  j.Lambda = r.real(ctl::lambda);
  // Written as a negated comparison so that a NaN is refused too, as in the tests below. Zero has
  // to be kept out because smax_of divides by Lambda.
  if (r.bad || !(j.Lambda > 0.0f)) return refused(st, "Problem reading wavelength value!");
  j.Jobtype = res::get_radio(ctl::xrays) == ctl::neutrons ? jobtype::neutrons : jobtype::xrays;
  j.U = r.cell(ctl::fwhm, 1), j.V = r.cell(ctl::fwhm, 2), j.W = r.cell(ctl::fwhm, 3), j.X = r.cell(ctl::fwhm, 4);
  if (r.bad) return refused(st, "Problem reading UVW, X parameters!");
  j.Thmin = r.cell(ctl::range, 1), j.Step = r.cell(ctl::range, 2), j.Thmax = r.cell(ctl::range, 3);
  // These conditions give the 2theta grid its points: 1 to 140 in steps of 0.05 makes 2780 + 1.02,
  // cut to 2781.
  if (r.bad || !(j.Step > 0.0f) || !(j.Thmax > j.Thmin))
    return refused(st, "Problem reading Thmin, Step, Thmax parameters!");
  // Waits until both the wavelength and the range have been accepted, as it depends on Lambda and
  // Thmax.
  st.Smax = smax_of(j);
  st.Backgd = r.real(ctl::background);
  if (r.bad) return refused(st, "Problem reading Background level!");
  j.Ls = r.real(ctl::lorentzian);
  j.Gs = r.real(ctl::gaussian);
  if (r.bad || !(j.Ls > 0.0f) || !(j.Gs > 0.0f)) return refused(st, "Problem reading Lorentzian/Gaussian size parameter!");
  return true;
}

// Cannot refuse anything, and runs only after all the other groups have been accepted.
void read_output(Selvora_State& st) {
  st.Work_Directory = res::get_text(ctl::work_dir);
  // Makes the typed directory the current one, so relative file names are resolved there from now
  // on. A blank field changes nothing.
  if (!st.Work_Directory.trimmed().empty()) kit::os::change_directory(std::string(st.Work_Directory.trimmed()));
  st.Output_Data_File = res::get_text(ctl::output);
  // The extension is left to the next step: a job code quartz gives quartz_selvora, then
  // quartz_selvora.dat.
  if (st.Output_Data_File.trimmed().empty()) st.Output_Data_File = std::string(st.Job_Code.trimmed()) + "_selvora";
  if (st.Output_Data_File.view().find(".dat") == std::string_view::npos)
    st.Output_Data_File = std::string(st.Output_Data_File.trimmed()) + ".dat";
  // Without a supercell both choices are not read here and keep their stored values, which
  // Handle_Field_Change updates when a box is changed.
  if (st.Supercell_On) {
    st.List_Atoms = res::get_check(ctl::list_atoms);
    st.List_Reflections = res::get_check(ctl::list_reflections);
  }
}

}  // namespace

void Set_Job_Controls(bool on) {
  for (int32_t c : {cmd::close, cmd::save, cmd::save_as, cmd::print, cmd::calculate}) res::command_enable(0, c, on);
  for (int32_t f : {ctl::title, ctl::group, ctl::cell, ctl::supercell, ctl::atom_count, ctl::lambda, ctl::xrays,
                    ctl::neutrons, ctl::fwhm, ctl::range, ctl::background, ctl::lorentzian, ctl::gaussian, ctl::work_dir,
                    ctl::browse, ctl::output, ctl::list_atoms, ctl::list_reflections})
    put_state(f, on);
  // Disabled whatever on says, since these depend on the supercell box and the atom count. A
  // caller that wants them must enable them afterwards, as Job_To_Dialog does.
  for (int32_t f : {ctl::random, ctl::lomerine, ctl::atoms}) put_state(f, false);
}

// The job record goes back to its defaults while most fields are emptied, so the dialog does not
// show those defaults.
void Default_Job(Selvora_State& st) {
  Set_Default_Job_Values(st);
  Set_Job_Controls(true);
  res::put_text(ctl::title, "");
  res::put_text(ctl::group, "");
  clear_grid_row(ctl::cell, 6);
  res::put_check(ctl::supercell, false);
  // The smallest dimensions that read_supercell accepts.
  for (int32_t c = 1; c <= 3; ++c) res::put_cell_integer(ctl::lomerine, c, 1, 1);
  res::put_text(ctl::random, "");
  res::put_integer(ctl::atom_count, 0);
  for (int32_t r = 1; r <= res::grid_row_count(ctl::atoms); ++r)
    for (int32_t c = 1; c <= 7; ++c) res::put_cell_text(ctl::atoms, c, r, "");
  put_state(ctl::atoms, false);
  res::put_text(ctl::lambda, "");
  res::put_radio(ctl::xrays);
  clear_grid_row(ctl::fwhm, 4);
  clear_grid_row(ctl::range, 3);
  for (int32_t f : {ctl::background, ctl::lorentzian, ctl::gaussian, ctl::output}) res::put_text(f, "");
  // Set_Default_Job_Values has blanked the directory, so it is filled again from the current one.
  st.Work_Directory = kit::os::current_directory();
  res::put_text(ctl::work_dir, std::string(st.Work_Directory.trimmed()));
  res::put_check(ctl::list_atoms, false);
  res::put_check(ctl::list_reflections, false);
}

void Dialog_To_Job(Selvora_State& st) {
  // The order matters: the structure comes before the atoms, and the first group refused stops the
  // rest, so one message appears at a time. Command_State is set on a refusal only; success leaves
  // it as the caller had it.
  if (!read_structure(st) || !read_supercell(st) || !read_atoms(st) || !read_instrument(st)) return;
  read_output(st);
}

void Job_To_Dialog(Selvora_State& st) {
  // Goes first, because it disables the supercell fields and the atom grid, which are set again
  // below to suit the job.
  Set_Job_Controls(true);
  res::put_text(ctl::title, std::string(st.job.Title.trimmed()));
  res::put_text(ctl::group, std::string(st.Job_Group.hm_symbol.trimmed()));
  for (int32_t c = 1; c <= 3; ++c) res::put_cell_real(ctl::cell, c, 1, st.Job_Cell.cell_len[std::size_t(c - 1)]);
  for (int32_t c = 4; c <= 6; ++c) res::put_cell_real(ctl::cell, c, 1, st.Job_Cell.cell_ang[std::size_t(c - 4)]);
  for (int32_t f : {ctl::random, ctl::lomerine, ctl::list_atoms}) put_state(f, st.Supercell_On);
  if (st.Supercell_On) {
    res::put_check(ctl::supercell, true);
    res::put_real(ctl::random, st.RandomB);
    for (int32_t c = 1; c <= 3; ++c) res::put_cell_integer(ctl::lomerine, c, 1, st.Supercell_N[std::size_t(c - 1)]);
  }
  const int32_t n = st.Job_Atoms.natoms;
  res::put_integer(ctl::atom_count, n);
  // The grid keeps at least five rows: two atoms give two editable rows and three read-only ones,
  // while eight atoms give eight editable rows.
  atom_rows(n, std::max(n, 5), 5);
  put_state(ctl::atoms, n > 0);
  for (int32_t i = 1; i <= n; ++i) {
    const murv::Atom_Site& a = st.Job_Atoms.atom(i);
    res::put_cell_text(ctl::atoms, 1, i, std::string(a.label.trimmed()));
    res::put_cell_text(ctl::atoms, 2, i, std::string(a.chem_symbol.trimmed()));
    // The coordinates x, y, z fill columns 3 to 5, the places read_atoms takes them from.
    for (int32_t c = 0; c < 3; ++c) res::put_cell_real(ctl::atoms, 3 + c, i, a.x[std::size_t(c)]);
    res::put_cell_real(ctl::atoms, 6, i, a.biso);
    res::put_cell_real(ctl::atoms, 7, i, a.occ);
  }
  const Powder_Job& j = st.job;
  res::put_real(ctl::lambda, j.Lambda);
  res::put_radio(j.Jobtype != jobtype::xrays ? ctl::neutrons : ctl::xrays);
  const float fwhm[] = {j.U, j.V, j.W, j.X};
  for (int32_t c = 1; c <= 4; ++c) res::put_cell_real(ctl::fwhm, c, 1, fwhm[c - 1]);
  // The step stands between the two limits, in the order in which read_instrument and the Pattern
  // keyword take them.
  const float range[] = {j.Thmin, j.Step, j.Thmax};
  for (int32_t c = 1; c <= 3; ++c) res::put_cell_real(ctl::range, c, 1, range[c - 1]);
  res::put_real(ctl::background, st.Backgd);
  res::put_real(ctl::lorentzian, j.Ls);
  res::put_real(ctl::gaussian, j.Gs);
  st.Work_Directory = kit::os::current_directory();
  res::put_text(ctl::work_dir, std::string(st.Work_Directory.trimmed()));
  // A name already in the job is preferred; otherwise one is proposed from the job code. With
  // neither, the field is left alone.
  if (!st.Output_Data_File.trimmed().empty())
    res::put_text(ctl::output, std::string(st.Output_Data_File.trimmed()));
  else if (!st.Job_Code.trimmed().empty())
    res::put_text(ctl::output, std::string(st.Job_Code.trimmed()) + "_selvora.dat");
  res::put_check(ctl::list_atoms, st.List_Atoms);
  res::put_check(ctl::list_reflections, st.List_Reflections);
}

void Handle_Field_Change(Selvora_State& st, int32_t field) {
  if (field == ctl::supercell) {
    const bool on = res::get_check(ctl::supercell);
    for (int32_t f : {ctl::random, ctl::lomerine, ctl::list_atoms}) put_state(f, on);
  } else if (field == ctl::atom_count) {
    const int32_t n = res::get_integer(ctl::atom_count);
    // With no atoms to enter, the grid is only disabled; its rows and their text stay.
    if (n <= 0) {
      put_state(ctl::atoms, false);
      return;
    }
    put_state(ctl::atoms, true);
    // While the count is being edited the grid has at least nine rows: 4 leaves rows 5 to 9
    // read-only, and 12 makes twelve editable rows.
    atom_rows(n, std::max(n, 9), 9);
  } else if (field == ctl::list_atoms) {
    // Stored at once, because read_output takes the two list choices from the dialog only when the
    // supercell is on.
    st.List_Atoms = res::get_check(ctl::list_atoms);
  } else if (field == ctl::list_reflections) {
    st.List_Reflections = res::get_check(ctl::list_reflections);
  }
}

}  // namespace selvora
