// tervosin: the job record and dialog 101, the job file and the CIF import, the run of
// quendale and the viewer, and the main window's event loop.
#include "front_ends/tervosin.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "front_ends/front_end_job.h"
#include "front_ends/front_end_loop.h"
#include "front_ends/front_end_text.h"
#include "kit/core/os.h"
#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "kit/front_res/window_messages.h"
#include "kit/qt/backend.h"  // file_flags
#include "murvlib/murv_atoms.h"
#include "murvlib/murv_messages.h"
#include "murvlib/murv_string_utilities.h"
#include "murvlib/murv_structure_files.h"
#include "runtime/line_reader.h"
#include "runtime/run_outputs.h"

namespace tervosin {
namespace {

namespace res = kit::res;
namespace flags = kit::qt::file_flags;

// Label and pattern are closed by a bar each, so a second kind of file would be added as another
// such pair.
constexpr const char* job_filter = "Quendale Input File|*.cfl|";
constexpr const char* cif_filter = "Quendale Input File|*.cif|";
constexpr const char* chooser_title = "Quendale GU-Interface";
// Shown only when the structure reader leaves no error text of its own; the job file read falls
// back on it as well as the CIF import.
constexpr const char* zero_atoms = "The number of atoms is zero!, Check the CIF file ";
// Holds the same numbers, 3.2 and 0.0, that apply_job_file_lines falls back on for a DMAX line it
// cannot read; change both together. The tolerance of 20 below is paired with the TOL fallback in
// the same way.
constexpr const char* default_dmax = "  3.200  0.000";
constexpr const char* default_tol = "   20.00";

using front_end::cut;
using front_end::ltrim;
using front_end::pad;
using front_end::rtrim;
using front_end::trim;
// Columns from..to (1-based) of a line, blank when the line is shorter.
std::string columns(const std::string& line, std::size_t from, std::size_t to = std::string::npos) {
  // Both ends count, so 1 to 4 gives four characters. From must be at least 1, because from - 1 is
  // unsigned and would wrap. A line that ends before column to just gives what it has.
  if (line.size() < from) return {};
  return line.substr(from - 1, to == std::string::npos ? std::string::npos : to - from + 1);
}

using front_end::fixed;

// The first n reals of a text read in free format (blanks or commas between them); false
// when fewer than n read.
bool read_reals(const std::string& text, std::size_t n, std::vector<double>& out) {
  // On a false return out may hold the numbers read before the bad word, so a caller has to
  // replace the whole vector, as the DMAX and TOL branches do.
  out.clear();
  std::string word;
  std::istringstream in(text);
  std::string norm = text;
  // Commas become blanks so that "3.2,0.0" splits into two words just as "3.2 0.0" does.
  std::replace(norm.begin(), norm.end(), ',', ' ');
  std::istringstream words(norm);
  while (out.size() < n && words >> word) {
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
    // otherwise reject a good number.
    errno = 0;
    const double v = std::strtod(word.c_str(), &end);
    // The whole word must be a number: "3.2A" stops at the A and is refused, and 1e400 is refused
    // through ERANGE.
    if (end == word.c_str() || *end != '\0' || errno == ERANGE) return false;
    out.push_back(v);
  }
  // Words after the nth are not looked at, so trailing text on the line does no harm.
  return out.size() == n;
}


std::string row_label(const char* word, int32_t i) { return std::string(word) + std::to_string(i); }

// Rows of a grid with their labels, at most its capacity.
void size_grid(int32_t grid, int32_t n, int32_t capacity, const char* word) {
  // A count of 0 leaves the grid disabled, so it has to be enabled again when rows come back.
  if (res::get_state(grid) != kit::FieldState::Enabled) res::put_state(grid, kit::FieldState::Enabled);
  // The job may hold more entries than the grid can show: with 20 BVPARM lines and a capacity of
  // 15, 15 rows appear and the table in the record still has 20.
  const int32_t rows = std::min(n, capacity);
  res::grid_rows(grid, rows);
  for (int32_t i = 1; i <= rows; ++i) res::grid_row_label(grid, i, row_label(word, i));
}

// The texts of a grid's rows 1..n into a table; false when a row is missing or blank.
bool read_grid(int32_t grid, int32_t n, std::size_t width, std::vector<std::string>& lines) {
  // The table is emptied only when its size differs from n. With an equal size, entries that have
  // no grid row keep the text they had, since the loop below skips them.
  if (int32_t(lines.size()) != n) lines.assign(std::size_t(n), std::string());
  bool all = true;
  const int32_t rows = res::grid_row_count(grid);
  for (int32_t i = 1; i <= n; ++i) {
    if (i > rows) {
      all = false;
      continue;
    }
    // Grid rows count from 1 and the table from 0; the texts sit in column 1 of the grid. A blank
    // cell is still stored, and only the return value tells of it.
    lines[std::size_t(i - 1)] = cut(res::get_cell_text(grid, 1, i), width);
    if (trim(lines[std::size_t(i - 1)]).empty()) all = false;
  }
  return all;
}

// The comment lines the writer puts in itself: never kept as lines of their own.
bool written_by_us(const std::string& line) {
  // These texts must stay in step with the headings job_file_lines writes. A heading missing here
  // would be taken for a line of the user's, and each save and read would add one more copy at the
  // end of the file.
  static const char* const own[] = {"!   Unit cell parameters:  a, b, c, Alpha, Beta, Gamma", "!     Space Group",
                                    "!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]",
                                    "!   Quendale instructions"};
  // The writer puts a blank after "Quendale instructions", so trailing blanks are dropped before
  // the comparison. Case and leading blanks still count.
  const std::string t = rtrim(line);
  return std::any_of(std::begin(own), std::end(own), [&](const char* o) { return t == o; });
}
// An atom's anisotropic line: its first word U_IJ, B_IJ or BETA in any case.
bool is_anisotropic(const std::string& upper_line) {
  // The caller passes the line in upper case, because the comparison is exact. A blank line gives
  // an empty word and therefore false.
  std::istringstream in(upper_line);
  std::string word;
  in >> word;
  return word == "U_IJ" || word == "B_IJ" || word == "BETA";
}

void show_help(const std::string& html) { front_end::show_help_page(front(), "quendale.chm", html); }

}  // namespace

// One record for the whole program, created on the first call. It is overwritten in place and
// never replaced, so references taken by the other functions stay valid when the defaults are set
// again.
Bond_Valence_Gui_Job& job() {
  static Bond_Valence_Gui_Job j;
  return j;
}
Front_End_State& front() {
  static Front_End_State f;
  return f;
}
// An empty function unless a test sets it.
std::function<void(const kit::Message&)>& loop_probe() {
  static std::function<void(const kit::Message&)> probe;
  return probe;
}
std::function<void()>& run_probe() {
  static std::function<void()> probe;
  return probe;
}

// ==== The job record and dialog 101 ==========================================================

void Bond_Valence_Defaults() {
  front_end::clear_job(front());
  Bond_Valence_Gui_Job& j = job();
  // The whole record is replaced because reading a job file only turns options on and leaves texts
  // without a line in the file alone. Without this reset, a newly opened job would inherit them
  // from the one before.
  j = Bond_Valence_Gui_Job{};
  j.dmax_text = default_dmax;
  j.tol_text = default_tol;
}

// Copies the record into the dialog, the reverse of Check_Bond_Valence_Job. Whatever was typed but
// not yet checked is overwritten.
void Put_Bond_Valence_Job() {
  const Bond_Valence_Gui_Job& j = job();
  Front_End_State& f = front();
  // The calls below name fields but no dialog, so dialog 101 must be the selected one first.
  res::select_dialog(ctl::dialog);
  front_end::put_job_folder(f, ctl::code, ctl::work_dir);
  res::put_text(ctl::title, j.title);
  res::put_text(ctl::space_group, j.space_group);
  res::put_text(ctl::cell, j.cell_text);
  res::put_text(ctl::tol, j.tol_text);
  res::put_text(ctl::dmax, j.dmax_text);
  res::put_check(ctl::distances, j.distances);
  res::put_check(ctl::restraints, j.restraints);
  res::put_check(ctl::bvs_map, j.bvs_map);
  res::put_integer(ctl::atom_count, j.atom_count);
  // With no atoms the grid is only greyed; its cells are not cleared here. Otherwise the rows are
  // made before their texts are put in.
  if (j.atom_count != 0) {
    size_grid(ctl::atoms, j.atom_count, ctl::atom_capacity, "Atom #");
    for (int32_t i = 1; i <= std::min(j.atom_count, ctl::atom_capacity); ++i)
      res::put_cell_text(ctl::atoms, 1, i, j.atom_lines[std::size_t(i - 1)]);
  } else {
    res::put_state(ctl::atoms, kit::FieldState::Disabled);
  }
  res::put_text(ctl::map, j.map_text);
  res::put_integer(ctl::bv_count, j.bv_count);
  // This return skips the filling of the parameter grid, so anything added for all jobs must go
  // above it.
  if (j.bv_count == 0) {
    res::put_state(ctl::bv_grid, kit::FieldState::Disabled);
    return;
  }
  size_grid(ctl::bv_grid, j.bv_count, ctl::bv_capacity, "BVSpar #");
  for (int32_t i = 1; i <= std::min(j.bv_count, ctl::bv_capacity); ++i)
    res::put_cell_text(ctl::bv_grid, 1, i, j.bv_lines[std::size_t(i - 1)]);
}

// Reacts to the two count fields, told apart by value2; a change of another field does nothing.
// Only the table and the grid follow here, while atom_count and bv_count in the record wait for
// Check_Bond_Valence_Job.
void Set_Bond_Valence_Atom_Rows(const kit::Message& m) {
  Bond_Valence_Gui_Job& j = job();
  res::select_dialog(ctl::dialog);
  // A count read from its spin: n empty entries and rows, or the greyed rows of a count 0.
  const auto follow = [](int32_t count_field, int32_t grid, int32_t capacity, const char* word, int32_t rows_at_zero,
                         std::vector<std::string>& table) {
    const int32_t n = res::get_integer(count_field);
    // A field that does not hold a number, or holds a negative one, leaves table and grid as they
    // were.
    if (res::last_error() != res::no_error || n < 0) return;
    if (n != 0) {
      // This empties the texts in the record; the check later fills them again from the grid
      // cells.
      table.assign(std::size_t(n), std::string());
      size_grid(grid, n, capacity, word);
    } else {
      // At a count of 0 a few rows stay visible but greyed, 3 for atoms and 2 for parameters. The
      // table in the record is left as it is, since the count decides what gets written.
      size_grid(grid, rows_at_zero, capacity, word);
      res::put_state(grid, kit::FieldState::Disabled);
    }
  };
  if (m.value2 == ctl::atom_count) follow(ctl::atom_count, ctl::atoms, ctl::atom_capacity, "Atom #", 3, j.atom_lines);
  else if (m.value2 == ctl::bv_count) follow(ctl::bv_count, ctl::bv_grid, ctl::bv_capacity, "BVSpar #", 2, j.bv_lines);
}

// Takes the whole dialog into the record and carries on after a fault, so the record holds the new
// values even when the check fails. Callers must look at check_failed before they write or run
// anything.
void Check_Bond_Valence_Job() {
  Bond_Valence_Gui_Job& j = job();
  Front_End_State& f = front();
  front_end::JobCheck check(ctl::dialog, f.check_failed);
  f.job_code = check.required(ctl::code, std::string::npos, "Codefil is not defined");
  f.work_dir = check.working_folder(ctl::work_dir);
  j.title = cut(res::get_text(ctl::title), 80);
  j.space_group = check.required(ctl::space_group, 80, "Space Group is not defined");
  j.cell_text = cut(res::get_text(ctl::cell), 130);
  j.tol_text = cut(res::get_text(ctl::tol), 130);
  j.dmax_text = cut(res::get_text(ctl::dmax), 130);
  j.distances = res::get_check(ctl::distances);
  j.restraints = res::get_check(ctl::restraints);
  j.bvs_map = res::get_check(ctl::bvs_map);
  // A negative count is taken as none.
  j.atom_count = std::max(res::get_integer(ctl::atom_count), 0);
  if (j.atom_count > 0) {
    const bool all = read_grid(ctl::atoms, j.atom_count, 130, j.atom_lines);
    // Extra lines belong to atoms by position. Going from 5 atoms to 3 drops those of atoms 4 and
    // 5, and a new atom starts with none.
    j.atom_extra.resize(std::size_t(j.atom_count));
    if (!all) check.fault("Maybe some cells on Atoms information are not defined");
  }
  j.map_text = cut(res::get_text(ctl::map), 130);
  j.bv_count = std::max(res::get_integer(ctl::bv_count), 0);
  if (j.bv_count >= 1) {
    // Once set, this stays on until the record is reset; with a count of 0 the writer's loop still
    // puts out no BVPARM line.
    j.write_bv_lines = true;
    if (!read_grid(ctl::bv_grid, j.bv_count, 80, j.bv_lines)) check.fault("Maybe some cells on BVS parameters are not defined");
  }
}

// ==== The job file ==========================================================================

std::vector<std::string> job_file_lines(const Bond_Valence_Gui_Job& j) {
  // The text after each keyword starts where apply_job_file_lines looks for it or a little later,
  // and the reader strips the blanks between. "Spgr  P 1", for example, is read from column 6 and
  // gives "P 1". Moving a text forward here means changing the reader's column too.
  std::vector<std::string> out;
  out.push_back("Title " + rtrim(j.title));
  out.push_back("!   Unit cell parameters:  a, b, c, Alpha, Beta, Gamma");
  out.push_back("Cell  " + rtrim(j.cell_text));
  out.push_back("!     Space Group");
  out.push_back("Spgr  " + rtrim(j.space_group));
  if (j.atom_count >= 1) {
    out.push_back("!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]");
    // Both limits are needed because the atom count field resizes the table at once while
    // atom_count changes only at the next check.
    for (int32_t i = 0; i < j.atom_count && i < int32_t(j.atom_lines.size()); ++i) {
      out.push_back("Atom " + rtrim(j.atom_lines[std::size_t(i)]));
      // atom_extra can be shorter than the atom table, as the count field does not resize it.
      if (std::size_t(i) < j.atom_extra.size())
        for (const std::string& e : j.atom_extra[std::size_t(i)]) out.push_back(e);
    }
  }
  out.push_back("!   Quendale instructions ");
  if (j.distances) out.push_back("DISTANCE ");
  if (j.restraints) out.push_back("RESTRAINTS ");
  if (j.bvs_map) out.push_back("MAP " + rtrim(j.map_text));
  if (j.write_bv_lines)
    for (int32_t i = 0; i < j.bv_count && i < int32_t(j.bv_lines.size()); ++i)
      out.push_back("BVPARM " + rtrim(j.bv_lines[std::size_t(i)]));
  // DMAX and TOL are written for each job, whatever options are on.
  out.push_back("DMAX " + pad(j.dmax_text, 130));
  out.push_back("TOL  " + pad(j.tol_text, 130));
  // Kept lines go to the end, so an instruction that stood between the atoms moves behind TOL at
  // the first save; its order among the other kept lines does not change.
  for (const std::string& o : j.other_lines) out.push_back(o);
  return out;
}

// Works in two passes: the first counts the parameter lines to size their table, the second sorts
// each line by its keyword. The atom count comes from the structure reader and not from the lines;
// atoms without a line of their own keep an empty text.
void apply_job_file_lines(const std::vector<std::string>& lines, int32_t atom_count, Bond_Valence_Gui_Job& j) {
  j.atom_count = atom_count;
  j.atom_lines.assign(std::size_t(atom_count), std::string());
  j.atom_extra.assign(std::size_t(atom_count), {});
  // The same job is read again after each run, so the kept lines must be emptied first or they
  // would double.
  j.other_lines.clear();
  int32_t bv = 0;
  for (const std::string& l : lines)
    if (columns(murv::u_case(l), 1, 4) == "BVPA") ++bv;
  j.bv_count = bv;
  if (bv != 0) j.bv_lines.assign(std::size_t(bv), std::string());
  int32_t atoms = 0, params = 0;
  bool after_atom = false;  // the previous line was a stored atom (or one of its own lines)
  for (const std::string& own : lines) {
    const std::string line = rtrim(own);
    // Keywords are compared in upper case, while title, space group, atom and map texts are cut
    // from line and keep their case. Cell and parameter texts come from up and so turn to upper
    // case.
    const std::string up = cut(murv::u_case(line), 132);
    // Four characters decide, so DIST and DISTANCE are the same instruction, as are BVPA and
    // BVPARM.
    const std::string key = columns(up, 1, 4);
    const bool was_after_atom = after_atom;
    // Cleared for each line and set again only by an atom or its anisotropic line. In the order
    // atom, comment, U_IJ the last line is therefore no longer tied to the atom and goes to
    // other_lines.
    after_atom = false;
    if (key == "TITL") j.title = cut(ltrim(columns(line, 6)), 80);
    else if (key == "CELL") j.cell_text = ltrim(columns(up, 5, 132));
    else if (key == "SPGR") j.space_group = cut(ltrim(columns(line, 6)), 80);
    else if (key == "ATOM") {
      // Keeps the index inside the tables, which have atom_count entries.
      if (atoms < atom_count) {
        j.atom_lines[std::size_t(atoms++)] = cut(ltrim(columns(line, 5)), 130);
        after_atom = true;
      }
    } else if (key == "BVPA") {
      const std::size_t blank = up.find(' ');
      // The text begins after the first blank, however long the keyword is: "BVPARM fe+3 o-2"
      // stores "FE+3 O-2". The index cannot pass the table, because the first pass counted by the
      // same four characters.
      j.bv_lines[std::size_t(params++)] = blank == std::string::npos ? std::string() : cut(ltrim(up.substr(blank + 1)), 80);
    } else if (key == "DMAX") {
      std::vector<double> v;
      // Both numbers are needed: "DMAX 3.4" gives one, so the pair becomes 3.2 and 0.0 and the 3.4
      // is not kept.
      if (!read_reals(columns(up, 5, 132), 2, v)) v = {3.2, 0.0};
      j.dmax_text = fixed(float(v[0]), 6, 3) + fixed(float(v[1]), 6, 3);
    } else if (key == "TOL ") {
      std::vector<double> v;
      if (!read_reals(columns(up, 4, 132), 1, v)) v = {20.0};
      j.tol_text = fixed(float(v[0]), 8, 3);
    } else if (key == "DIST") j.distances = true;
    else if (key == "REST") j.restraints = true;
    else if (key == "MAP ") {
      j.bvs_map = true;
      j.map_text = cut(ltrim(columns(line, 5)), 130);
    } else if (was_after_atom && is_anisotropic(up)) {
      // atoms was already moved on when the atom was stored, so its own entry is atoms - 1. The
      // flag can only be on after a stored atom, which keeps this from going below 0. It is set
      // again below so that several such lines can follow one atom.
      j.atom_extra[std::size_t(atoms - 1)].push_back(line);
      after_atom = true;
    } else if (!trim(line).empty() && !written_by_us(line)) {
      // Blank lines and the writer's own headings are the ones dropped here, and the writer makes
      // the headings anew.
      j.other_lines.push_back(line);
    }
  }
  if (j.bv_count != 0) j.write_bv_lines = true;
}

void Read_Bond_Valence_Cfl() {
  Front_End_State& f = front();
  // Without a job path nothing is read, and neither the record nor the dialog is touched.
  if (trim(f.job_path).empty()) return;
  // The structure comes from the very file whose existence is checked.
  const std::string name = rtrim(f.job_path) + ".cfl";
  // A FIFO, a device or a folder stands there: the read below says why it is refused.
  if (!kit::os::file_exists(name) && fio::unreadable_cause(name).empty()) {
    murv::Show_Error_Box("Operation Cancelled: File does not exist");
    return;
  }
  murv::Crystal_Cell cell;
  auto group = std::make_unique<murv::Space_Group>();
  murv::Atom_Site_List atoms;
  murv::File_Lines flines;
  murv::Read_Structure_File(name, cell, *group, atoms, "CFL", 0, nullptr, &flines);
  // The outcome is in the library's shared error state, not in a return value, so it must be
  // looked at before another read. A file without atoms counts as a failure too.
  if (murv::err_strfile.failed || atoms.natoms == 0) {
    const std::string msg = std::string(murv::err_strfile.text());
    murv::Show_Error_Box(msg.empty() ? zero_atoms : msg);
  } else {
    std::vector<std::string> lines;
    // The library's lines count from 1. They come from the same read as the atoms, so the count
    // and the texts belong to one state of the file.
    for (int32_t i = 1; i <= flines.nlines; ++i) lines.push_back(std::string(flines.line(i).view()));
    apply_job_file_lines(lines, atoms.natoms, job());
  }
  // Also reached after a failed read, where the dialog then shows the record as it stood before.
  Put_Bond_Valence_Job();
}

// The name has no folder, so the file lands in the current directory of the process.
bool Write_Bond_Valence_Cfl() {
  return front_end::write_job_file(trim(front().job_code) + ".cfl", job_file_lines(job()));
}

void Save_Bond_Valence_Cfl_As() {
  // A cancelled choice ends here, with nothing written.
  if (!front_end::choose_job_file_to_save(front(), job_filter, chooser_title)) return;
  Write_Bond_Valence_Cfl();
  Put_Bond_Valence_Job();
}

// An empty job_code is how this function reports failure: each early return clears it, and the
// dispatcher reads the new job only when it is not blank.
void Import_Cif_As_Cfl() {
  Front_End_State& f = front();
  std::string name;
  res::select_file(flags::must_exist | flags::change_directory, cif_filter, chooser_title, name);
  if (res::exit_button() != 1 || trim(name).empty()) {
    f.job_code.clear();
    return;
  }
  front_end::set_job_path(f, front_end::without_extension(name, f.dir_sep, true));
  murv::Crystal_Cell cell;
  auto group = std::make_unique<murv::Space_Group>();
  murv::Atom_Site_List atoms;
  // The file chosen, in the working directory the chooser moved to.
  murv::Read_Structure_File(name, cell, *group, atoms, "CIF");
  if (murv::err_strfile.failed || atoms.natoms == 0) {
    const std::string msg = std::string(murv::err_strfile.text());
    murv::Show_Error_Box(msg.empty() ? zero_atoms : msg);
    f.job_code.clear();
    return;
  }
  // Only provisional: the job file written below is read back by the dispatcher, which sets the
  // count and the atom texts.
  job().atom_count = atoms.natoms;
  const std::string code = trim(f.job_code);
  std::ostringstream block;
  murv::Write_CFL(block, cell, *group, atoms);
  std::vector<std::string> lines{"Title   CFL-file imported from CIF-file:" + code + ".cif"};
  // The library writes to a stream, while write_job_file takes separate lines, so the text is
  // split again.
  std::istringstream in(block.str());
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // Gives the new job a distance calculation with the default limits; reading the file back turns
  // the distances option on.
  lines.push_back("DISTANCE");
  lines.push_back("DMAX   3.200  0.000");
  // The job made never lands on the CIF file it is made from (a name that is a link to it).
  if (const fio::Status st = fio::check_renamed_outputs({name}, {code + "_cfl.cfl"}); !st.ok()) {
    murv::Show_Error_Box(st.message);
    f.job_code.clear();
    return;
  }
  if (!front_end::write_job_file(code + "_cfl.cfl", lines)) {
    f.job_code.clear();
    return;
  }
  // For "abc.cif" the code is "abc", the file written is "abc_cfl.cfl" and the job becomes
  // "abc_cfl". The path goes without its extension because Read_Bond_Valence_Cfl adds ".cfl".
  f.job_code = code + "_cfl";
  f.job_path = f.job_code;
}

// ==== quendale and the viewer ================================================================

void Run_Bond_Valence_Console(const std::string& program) {
  const Front_End_State& f = front();
  // The code is what a save has just used for the file name; the path serves only when the code is
  // blank.
  const std::string arg = trim(f.job_code).empty() ? trim(f.job_path) : trim(f.job_code);
  res::set_cursor(0, res::CursorShape::Busy);
  res::status_bar_text(1, "Quendale Program is running...");
  res::load_dialog(ctl::running_dialog);
  // Modeless, so that control comes back here and the program can be started while the dialog
  // stands.
  res::show_dialog(res::Show::Modeless);
  if (run_probe()) run_probe()();
  const bool failed = !front_end::run_console_program(program, {trim(arg)});
  // unload_dialog names no dialog and so needs the running one selected. The result is kept in
  // failed until dialog, cursor and status text are put back, so both outcomes leave the window in
  // the same state.
  res::select_dialog(ctl::running_dialog);
  res::unload_dialog();
  res::set_cursor(0, res::CursorShape::Arrow);
  res::status_bar_text(1, "");
  if (failed) murv::Show_Error_Box("The program " + trim(program) + " cannot be started");
  res::select_dialog(ctl::dialog);
}

void View_Bond_Valence_File(const std::string& extension, const std::string& file_name) {
  // A given file name wins and the extension is then not used; otherwise the name is the job code,
  // a dot and the extension.
  const std::string name = file_name.empty() ? trim(front().job_code) + "." + trim(extension) : file_name;
  if (!kit::os::file_exists(name)) {
    murv::Show_Info_Box("The file " + trim(name) + " does not exist!");
    return;
  }
  front_end::show_text_file(name, "Quendale Text Editor", ctl::dialog);
}

// ==== Start-up, window and commands ==========================================================

void Read_Bond_Valence_Gui_Arguments(const std::vector<std::string>& args) { front_end::read_job_argument(front(), args); }

void Open_Bond_Valence_Gui_Window() {
  // At (15, 15) in the kit's default size, a minimise but no maximise button.
  kit::MainWindowFrame frame;
  frame.left = frame.top = 15;
  frame.dialog_size = false;
  frame.maximise = false;
  res::open_main_window("Quendale GU-Interface", ctl::menu, 0, 0, ctl::dialog, frame);
  res::put_toolbar(0, 1, ctl::toolbar);
  res::status_bar_parts({6000, 3000, 1000});
  res::select_dialog(ctl::dialog);
  // The grids come with rows from the resource, which have no labels until they are set here.
  for (int32_t i = 1; i <= res::grid_row_count(ctl::atoms); ++i) res::grid_row_label(ctl::atoms, i, row_label("Atom #", i));
  for (int32_t i = 1; i <= res::grid_row_count(ctl::bv_grid); ++i)
    res::grid_row_label(ctl::bv_grid, i, row_label("BVSpar #", i));
  front().suite_dir = kit::os::environment("KORVALIN");
}

void Select_Bond_Valence_Cfl_File() { front_end::choose_job_file(front(), job_filter, chooser_title); }

void Select_Bond_Valence_Work_Directory() {
  std::string dir = kit::os::current_directory();
  // dir goes in as the starting folder and comes back as the choice. Only the dialog field changes
  // here; the record takes it over at the next check.
  if (!res::select_directory("Select Working Directory", dir, true)) return;
  res::select_dialog(ctl::dialog);
  res::put_text(ctl::work_dir, dir);
}

int Bond_Valence_Gui_Main(const std::vector<std::string>& args) {
  front_end::start_front_end(front());
  // The job file, by the path it was opened under and by the code it is saved under, is the
  // program's loaded file.
  murv::name_loaded_files([] {
    std::vector<std::string> files;
    // A blank path or code is left out, or a bare ".cfl" would count as a loaded file.
    for (const std::string& name : {trim(front().job_path), trim(front().job_code)})
      if (!name.empty()) files.push_back(name + ".cfl");
    return files;
  });
  // The order matters: the defaults clear the job state, so the arguments come after them, and the
  // window must be open before the read, which puts the job into its dialog.
  Bond_Valence_Defaults();
  Read_Bond_Valence_Gui_Arguments(args);
  res::bind_window_messages();
  Open_Bond_Valence_Gui_Window();
  Read_Bond_Valence_Cfl();
  front_end::run_main_window(
      ctl::dialog, [](int32_t command) { return command == cmd::quit || command == cmd::exit; }, Dispatch_Bond_Valence_Event,
      loop_probe());
  return 0;
}

void Dispatch_Bond_Valence_Event(const kit::Message& m) {
  Front_End_State& f = front();
  if (m.kind == kit::MsgKind::PushButton) {
    // Any push button other than help is taken as the browse button, so a new button in the dialog
    // needs a case of its own here.
    if (m.value1 == kit::id_help) show_help("quendale.html");
    else Select_Bond_Valence_Work_Directory();
    return;
  }
  if (m.kind == kit::MsgKind::FieldChanged) {
    Set_Bond_Valence_Atom_Rows(m);
    return;
  }
  if (m.kind != kit::MsgKind::MenuSelect) return;
  static const front_end::Save_Commands saving{cmd::save, cmd::save_as, Check_Bond_Valence_Job,
                                               [] { Write_Bond_Valence_Cfl(); }, Save_Bond_Valence_Cfl_As};
  // True means the command was one of the two saves and has been dealt with, so it must not reach
  // the switch.
  if (front_end::run_save_command(f, m.value1, saving)) return;
  {
    switch (m.value1) {
      case cmd::run:
        Check_Bond_Valence_Job();
        // A failed check stops before the write, so the old job file is kept, and a failed write
        // stops before the run, so quendale is not started on an outdated file.
        if (f.check_failed || !Write_Bond_Valence_Cfl()) break;
        Run_Bond_Valence_Console("quendale");
        View_Bond_Valence_File("bvs");
        // Reads the job file back and refills the dialog from it.
        Read_Bond_Valence_Cfl();
        break;
      case cmd::help:
        show_help("Quendale.html");
        break;
      case cmd::new_job:
        Bond_Valence_Defaults();
        Put_Bond_Valence_Job();
        break;
      case cmd::open:
        Bond_Valence_Defaults();
        Select_Bond_Valence_Cfl_File();
        if (!trim(f.job_code).empty()) Read_Bond_Valence_Cfl();
        break;
      case cmd::view_bvs:
      case cmd::view_results:
        View_Bond_Valence_File("bvs");
        break;
      case cmd::view_tpcr:
        // The file has a fixed name that does not depend on the job code, so each job run in the
        // folder shares it.
        View_Bond_Valence_File("tpcr", "MURV_Restraints.tpcr");
        break;
      case cmd::import_cif:
        Bond_Valence_Defaults();
        Import_Cif_As_Cfl();
        // The import only writes the new job file; this read brings it into the record and the
        // dialog. A blank code means the import was cancelled or failed.
        if (!trim(f.job_code).empty()) Read_Bond_Valence_Cfl();
        break;
      case cmd::summary:
        View_Bond_Valence_File("bvs", trim(f.job_code) + "_sum.bvs");
        break;
      case cmd::edit_input:
        View_Bond_Valence_File("cfl");
        break;
      default:
        break;
    }
  }
}

}  // namespace tervosin

// Made by the resource compiler from resources/tervosin.kres.
const kit::ResourceSet& tervosin_resources_set();

const kit::ResourceSet& tervosin::tervosin_resources() { return tervosin_resources_set(); }
