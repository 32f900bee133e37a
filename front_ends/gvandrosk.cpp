// gvandrosk: the job record and dialog 101, the job file, the check, the run of vandrosk and
// the viewer, and the main window's event loop.
#include "front_ends/gvandrosk.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

#include "front_ends/front_end_job.h"
#include "front_ends/front_end_loop.h"
#include "front_ends/front_end_text.h"
#include "kit/core/os.h"
#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "kit/front_res/window_messages.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_messages.h"
#include "murvlib/murv_string_utilities.h"
#include "runtime/line_reader.h"

namespace gvandrosk {
namespace {

// A space-group symbol the symmetry table knows, as vandrosk reads the same symbol.
bool known_space_group(const std::string& symbol) {
  // The error flag of the symmetry library is shared by the whole program, so it is cleared before
  // the lookup, lest an old failure count against this symbol, and again after it, lest an unknown
  // symbol leave a failure behind for later callers.
  auto group = std::make_unique<murv::Space_Group>();
  murv::init_err_symm();
  murv::Set_SpaceGroup(symbol, *group);
  const bool known = !murv::symmetry_error.failed;
  murv::init_err_symm();
  return known;
}

namespace res = kit::res;

constexpr const char* smb_filter = "Vandrosk Input File|*.smb|";
constexpr const char* chooser_title = "Vandrosk Gui Interface";

using front_end::cut;
using front_end::ltrim;
using front_end::pad;
using front_end::rtrim;
using front_end::trim;
const auto f_edit = front_end::fixed;
const auto i_edit = front_end::integer;

// The first blank-delimited word cut off; the rest left-adjusted.
std::string remove_word(const std::string& s, std::string* word = nullptr) {
  // Only a blank ends a word. "SPGR  P n m a" gives the word "SPGR" and returns "P n m a"; a
  // string of one word returns an empty rest.
  const std::string t = ltrim(s);
  const std::size_t b = t.find(' ');
  if (word) *word = b == std::string::npos ? t : t.substr(0, b);
  return b == std::string::npos ? std::string() : ltrim(t.substr(b));
}
const auto numbers = front_end::count_numbers;
// A cell's number; false when it holds none.
bool cell_number(int32_t grid, int32_t col, int32_t row, float& v) {
  // The whole trimmed text must be one number: "0.25" passes, while "0.25x", an empty cell and a
  // value out of double's range are refused. On refusal v keeps its old value, so callers must use
  // the result.
  const std::string t = trim(res::get_cell_text(grid, col, row));
  if (t.empty()) return false;
  char* end = nullptr;
  // strtod sets errno only on a range fault and never clears it, so an older ERANGE would
  // otherwise refuse a good number.
  errno = 0;
  const double d = std::strtod(t.c_str(), &end);
  if (end == t.c_str() || *end != '\0' || errno == ERANGE) return false;
  v = float(d);
  return true;
}

std::string atom_label(int32_t i) { return pad("Atom #", 6) + std::to_string(i); }

void show_help() { front_end::show_help_page(front(), "vandrosk.chm", "vandrosk.html"); }

}  // namespace

// The one job record of the process, made at the first call. The dialog, file and check functions
// all work on it through this reference, so a change by one is seen by the next.
Repr_Analysis_Job& job() {
  static Repr_Analysis_Job j;
  return j;
}
Front_End_State& front() {
  static Front_End_State f;
  return f;
}
std::function<void(const kit::Message&)>& loop_probe() {
  static std::function<void(const kit::Message&)> probe;
  return probe;
}

// ==== The job record and dialog 101 ==========================================================

void Smb_Job_Defaults() {
  // The check box is carried over by hand because the assignment below replaces the whole record,
  // atoms included. front() is handed to clear_job as well, so a job path must be set after this
  // call, not before it.
  Repr_Analysis_Job& j = job();
  const bool sublattices = j.explicit_sublattices;  // New keeps the box as it is
  j = Repr_Analysis_Job{};
  j.explicit_sublattices = sublattices;
  front_end::clear_job(front());
}

// Record to dialog, the reverse of Check_Smb_Job. Text typed since the last check is overwritten
// by what the record holds.
void Put_Smb_Job() {
  const Repr_Analysis_Job& j = job();
  Front_End_State& f = front();
  res::select_dialog(ctl::dialog);
  front_end::put_job_folder(f, ctl::code, ctl::work_dir);
  res::put_text(ctl::title, j.title);
  res::put_text(ctl::symmetry, j.symmetry);
  res::put_text(ctl::bz_label, j.bz_label);
  for (int32_t c = 1; c <= 3; ++c) res::put_cell_real(ctl::k_grid, c, 1, j.k_vector[std::size_t(c - 1)], "f9.5");
  res::put_radio(j.polar ? ctl::polar : ctl::axial);
  res::put_integer(ctl::atom_count, j.atom_count);
  res::put_check(ctl::whole_cell, j.whole_cell);
  res::put_check(ctl::sublattices, j.explicit_sublattices);
  // Without atoms the grid is only disabled; its rows and cell texts stay as they were.
  if (j.atom_count == 0) {
    res::put_state(ctl::atoms, kit::FieldState::Disabled);
    return;
  }
  if (res::get_state(ctl::atoms) != kit::FieldState::Enabled) res::put_state(ctl::atoms, kit::FieldState::Enabled);
  // The bound keeps the index below inside the ten-atom array, whatever count the record holds.
  const int32_t n = std::min(j.atom_count, ctl::atom_capacity);
  res::grid_rows(ctl::atoms, n);
  for (int32_t i = 1; i <= n; ++i) {
    const Smb_Atom& a = j.atoms[std::size_t(i - 1)];
    res::grid_row_label(ctl::atoms, i, atom_label(i));
    res::put_cell_text(ctl::atoms, 1, i, a.label);
    res::put_cell_real(ctl::atoms, 2, i, a.x, "f9.5");
    res::put_cell_real(ctl::atoms, 3, i, a.y, "f9.5");
    res::put_cell_real(ctl::atoms, 4, i, a.z, "f9.5");
  }
}

// Fits the grid to the atom count while the user types. Only the grid changes here: the record
// takes the count and the cells later, in Check_Smb_Job.
void Set_Smb_Atom_Rows(const kit::Message& m) {
  if (m.value2 != ctl::atom_count) return;
  res::select_dialog(ctl::dialog);
  const int32_t n = res::get_integer(ctl::atom_count);
  // A field that does not read as a whole number, such as one half typed, leaves the grid as it
  // is.
  if (res::last_error() != res::no_error || n < 0) return;
  if (n == 0) {
    res::grid_rows(ctl::atoms, 3);
    res::put_state(ctl::atoms, kit::FieldState::Disabled);
    return;
  }
  if (res::get_state(ctl::atoms) != kit::FieldState::Enabled) res::put_state(ctl::atoms, kit::FieldState::Enabled);
  // A count of 12 gives 10 rows; the count field itself is not corrected here.
  const int32_t rows = std::min(n, ctl::atom_capacity);
  res::grid_rows(ctl::atoms, rows);
  for (int32_t i = 1; i <= rows; ++i) res::grid_row_label(ctl::atoms, i, atom_label(i));
}

// Dialog to record, with each fault reported through check and its outcome left in
// front().check_failed, which callers read afterwards. The record is filled even when something is
// missing, so a failed check still changes it.
void Check_Smb_Job() {
  Repr_Analysis_Job& j = job();
  Front_End_State& f = front();
  front_end::JobCheck check(ctl::dialog, f.check_failed);
  f.job_code = check.required(ctl::code, std::string::npos, "Codefil isn't defined");
  f.work_dir = check.working_folder(ctl::work_dir);
  j.title = cut(res::get_text(ctl::title), 80);
  j.symmetry = check.required(ctl::symmetry, 80, "Space Group isn't defined");
  bool k_ok = true;
  // The call stands left of && so that all three cells are read even after one fails; the other
  // way round, the first bad cell would leave the later ones with old values. A refused cell keeps
  // its earlier number in the record.
  for (int32_t c = 1; c <= 3; ++c) k_ok = cell_number(ctl::k_grid, c, 1, j.k_vector[std::size_t(c - 1)]) && k_ok;
  if (!k_ok) check.fault("K-Vector isn't defined");
  j.bz_label = check.required(ctl::bz_label, 2, "Brillouin zone isn't defined");
  j.polar = res::get_radio(ctl::polar) == ctl::polar;
  j.whole_cell = res::get_check(ctl::whole_cell);
  j.explicit_sublattices = res::get_check(ctl::sublattices);
  // Clamped to the table, so 12 becomes 10 and -3 becomes 0; the loop below relies on this to
  // index atoms.
  j.atom_count = std::clamp(res::get_integer(ctl::atom_count), 0, ctl::atom_capacity);
  bool atoms_ok = true;
  const int32_t rows = res::grid_row_count(ctl::atoms);
  for (int32_t i = 1; i <= j.atom_count; ++i) {
    Smb_Atom& a = j.atoms[std::size_t(i - 1)];
    // The grid can have fewer rows than the count asks for. Such an atom counts as undefined, and
    // no cell outside the grid is read.
    if (i > rows) {
      atoms_ok = false;
      continue;
    }
    a.label = cut(trim(res::get_cell_text(ctl::atoms, 1, i)), 4);
    atoms_ok = cell_number(ctl::atoms, 2, i, a.x) && atoms_ok;
    atoms_ok = cell_number(ctl::atoms, 3, i, a.y) && atoms_ok;
    atoms_ok = cell_number(ctl::atoms, 4, i, a.z) && atoms_ok;
  }
  if (!atoms_ok) check.fault("Maybe some cells on Atoms informations aren't defined");
}

// ==== The job file ==========================================================================

std::vector<std::string> smb_file_lines(const Repr_Analysis_Job& j) {
  // Builds the text that apply_smb_lines reads back, so a change to a key, a column or the order
  // of words here needs its counterpart there.
  std::vector<std::string> out;
  out.push_back("TITLE " + rtrim(j.title));
  // A comma marks generators, as in "-x,-y,z", since a symbol has none; the reader takes either
  // key into the same field.
  out.push_back((j.symmetry.find(',') != std::string::npos ? "GEN  " : "SPGR  ") + trim(j.symmetry));
  out.push_back("KVEC " + f_edit(j.k_vector[0], 8, 4) + f_edit(j.k_vector[1], 8, 4) + f_edit(j.k_vector[2], 8, 4) + " " +
                pad(j.bz_label, 2));
  // Both words are written only when they differ from the plain case: a polar job without the
  // whole cell gives just "BASIR".
  out.push_back(std::string("BASIR") + (j.polar ? "" : " AXIAL") + (j.whole_cell ? " CEL" : ""));
  const int32_t n = std::min(j.atom_count, ctl::atom_capacity);
  const auto xyz = [](const Smb_Atom& a) { return f_edit(a.x, 9, 5) + f_edit(a.y, 9, 5) + f_edit(a.z, 9, 5); };
  if (n < 1) return out;
  if (!j.explicit_sublattices) {
    for (int32_t i = 0; i < n; ++i) {
      const Smb_Atom& a = j.atoms[std::size_t(i)];
      // The label is written twice because the line has two name columns; the reader keeps the
      // first and drops the second before it looks for three numbers.
      out.push_back("ATOM " + pad(a.label, 4) + " " + pad(a.label, 4) + xyz(a));
    }
    return out;
  }
  // Groups of adjacent atoms whose labels share the part before the first "_".
  struct Group {
    std::string name;
    int32_t count = 0;
  };
  // "Fe_1" gives "Fe" padded to four characters, and a label without "_" gives four blanks. The
  // fixed width keeps the SUBL columns aligned.
  const auto name_of = [](const std::string& label) {
    const std::size_t u = label.find('_');
    return pad(u == std::string::npos ? std::string() : label.substr(0, u), 4);
  };
  // The first group starts with count 0 because the loop visits atom 0 again and counts it; this
  // also makes groups.back() valid from the start. Fe_1, Fe_2, O_1 give Fe with 2 and O with 1,
  // but Fe_1, O_1, Fe_2 give three groups, as only neighbours are joined.
  std::vector<Group> groups{{name_of(j.atoms[0].label), 0}};
  for (int32_t i = 0; i < n; ++i) {
    const std::string name = name_of(j.atoms[std::size_t(i)].label);
    if (name == groups.back().name) ++groups.back().count;
    else groups.push_back({name, 1});
  }
  // Runs on across the groups: their counts add up to n, so each atom is written once, in the
  // order of the table.
  int32_t next = 0;
  for (const Group& g : groups) {
    out.push_back("SUBL " + g.name + i_edit(g.count, 6));
    for (int32_t k = 0; k < g.count; ++k) out.push_back("At   " + xyz(j.atoms[std::size_t(next++)]));
  }
  return out;
}

bool apply_smb_lines(const std::vector<std::string>& lines, Repr_Analysis_Job& j, std::string* bad) {
  // Only the atom count is reset here. A field that no line mentions keeps its value, so callers
  // put the defaults in the record first.
  j.atom_count = 0;
  bool too_many = false;
  if (bad) bad->clear();
  const auto bad_line = [&](std::size_t i) {
    // Only the first bad line is kept; i counts from 0 and the message from 1.
    if (bad && bad->empty()) *bad = "line " + std::to_string(i + 1) + ": " + trim(lines[i]);
  };
  const auto add_atom = [&](const std::string& label, float x, float y, float z) {
    // Atoms beyond the table are dropped and noted, but reading goes on, so lines after them still
    // take effect.
    if (j.atom_count >= ctl::atom_capacity) {
      too_many = true;
      return;
    }
    j.atoms[std::size_t(j.atom_count++)] = Smb_Atom{cut(label, 4), x, y, z};
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string line = ltrim(cut(lines[i], 80));
    // Four upper-case characters decide: "TITLE" matches as "TITL" and "BASIR" as "BASI". The
    // padding turns a bare "GEN" into "GEN " and keeps substr valid on an empty line.
    const std::string key = murv::u_case(pad(line, 4).substr(0, 4));
    std::vector<float> v;
    if (key == "TITL") {
      j.title = cut(rtrim(remove_word(line)), 80);
    } else if (key == "SPGR" || key == "GEN ") {
      j.symmetry = cut(rtrim(remove_word(line)), 80);
      // The symbol is stored even when the table does not know it, so the user sees it in the
      // dialog. Generators are not looked up, and without bad the lookup is skipped.
      if (key == "SPGR" && bad && !known_space_group(trim(j.symmetry))) bad_line(i);
    } else if (key == "KVEC") {
      const std::string rest = rtrim(remove_word(line));
      // The last blank parts the numbers from the label: "0.5 0 0 X" gives "0.5 0 0" and "X". The
      // trailing blanks had to go first, as the writer pads the label to two characters.
      const std::size_t b = rest.rfind(' ');
      j.bz_label = cut(b == std::string::npos ? rest : rest.substr(b + 1), 2);
      if (b != std::string::npos && numbers(rest.substr(0, b), v) == 3) std::copy(v.begin(), v.end(), j.k_vector.begin());
      else bad_line(i);
    } else if (key == "BASI") {
      j.polar = line.find("AXIAL") == std::string::npos;
      j.whole_cell = line.find("CEL") != std::string::npos;
    } else if (key == "ATOM") {
      j.explicit_sublattices = false;
      std::string label;
      // Read from the inside out: the key goes, then the first name is kept as the label, then the
      // second name goes, leaving the coordinates.
      const std::string rest = remove_word(remove_word(remove_word(line), &label));
      if (numbers(rest, v) == 3) add_atom(label, v[0], v[1], v[2]);
      else bad_line(i);
    } else if (key == "SUBL") {
      j.explicit_sublattices = true;
      std::string name;
      const std::string rest = remove_word(remove_word(line), &name);
      int32_t m = numbers(rest, v) >= 1 ? int32_t(v[0]) : 0;
      // A group of labels without "_" has a blank name: the one word is then the count.
      if (m == 0 && trim(rest).empty() && numbers(name, v) == 1) {
        m = int32_t(v[0]);
        name.clear();
      }
      name = trim(cut(name, 4));
      // The group takes the next m lines whatever their key, moving the outer loop's i past them.
      // The second condition stops a count larger than the file has lines.
      for (int32_t k = 1; k <= m && i + 1 < lines.size(); ++k) {
        const std::string at = cut(lines[++i], 80);
        // The key is skipped by position, four characters, and not as a word.
        std::istringstream in(at.size() >= 5 ? at.substr(4) : std::string());
        float x = 0, y = 0, z = 0;
        in >> x >> y >> z;
        // Labels are numbered from 1 within each group: "Fe" with 2 gives Fe_1 and Fe_2, from
        // which smb_file_lines finds the group "Fe" again.
        add_atom(name + "_" + std::to_string(k), x, y, z);
      }
    }
  }
  return too_many;
}

void Read_Smb_File() {
  Front_End_State& f = front();
  // With no job path, as at a start without an argument, nothing is read and the dialog is not
  // touched.
  if (trim(f.job_path).empty()) return;
  const std::string name = rtrim(f.job_path) + ".smb";
  // One open, whose own failure says why: "File not exists" only when nothing stands under the
  // name. The shared line reader refuses a folder or a device and a file whose first bytes
  // cannot be read; CR before LF and an editor's byte-order mark are no part of a line.
  fio::LineReader in;
  if (!in.open(name)) {
    murv::Show_Error_Box(in.failure_cause().empty() ? "File not exists"
                                                    : "The file " + name + " cannot be read (" + in.failure() + ")");
    return;
  }
  std::vector<std::string> lines;
  for (std::string l; in.next(l);) lines.push_back(std::move(l));
  std::string bad;
  if (apply_smb_lines(lines, job(), &bad))
    murv::Show_Error_Box("The file " + name + " holds more than 10 atoms: only the first 10 are read");
  // The job is shown as read, for the user to mend the line named.
  if (!bad.empty()) murv::Show_Error_Box("The file " + name + " cannot be read at " + bad);
  Put_Smb_Job();
}

// Saved under job_code, while Read_Smb_File opens job_path; the two may differ.
bool Write_Smb_File() { return front_end::write_job_file(trim(front().job_code) + ".smb", smb_file_lines(job())); }

void Save_Smb_As() {
  // A chooser left without a file writes nothing. After a choice the dialog is filled again, so
  // that it shows the code and folder now in front().
  if (!front_end::choose_job_file_to_save(front(), smb_filter, chooser_title)) return;
  Write_Smb_File();
  Put_Smb_Job();
}

// ==== vandrosk and the viewer ================================================================

void Run_Repr_Analysis_Console(const std::string& program) {
  const Front_End_State& f = front();
  // The path the job was opened under serves when no code has been set.
  const std::string code = trim(f.job_code).empty() ? trim(f.job_path) : trim(f.job_code);
  res::set_cursor(0, res::CursorShape::Busy);
  // The file just written, so that a stale code.cfl cannot stand in for the job.
  const bool failed = !front_end::run_console_program(program, {code + ".smb"});
  // The arrow is back before the error box below opens, so the user does not meet the box with a
  // busy cursor.
  res::set_cursor(0, res::CursorShape::Arrow);
  res::select_dialog(ctl::dialog);
  if (failed) murv::Show_Error_Box("The program " + trim(program) + " cannot be started");
}

void View_Repr_Analysis_File(const std::string& extension) {
  const std::string name = trim(front().job_code) + "." + trim(extension);
  // A missing file is the editor's to show: the front end has no message of its own.
  front_end::show_text_file(name, "Vandrosk Text Editor", ctl::dialog);
}

// ==== Start-up, window and commands ==========================================================

void Read_Repr_Gui_Arguments(const std::vector<std::string>& args) { front_end::read_job_argument(front(), args); }

void Select_Smb_File() { front_end::choose_job_file(front(), smb_filter, chooser_title); }

void Select_Repr_Work_Directory() {
  Front_End_State& f = front();
  // The chooser works on a copy, so a cancelled choice leaves work_dir alone; it starts in the
  // current directory when none is set.
  std::string dir = trim(f.work_dir).empty() ? kit::os::current_directory() : trim(f.work_dir);
  if (res::select_directory("Select Working Directory", dir, true)) f.work_dir = dir;
  res::select_dialog(ctl::dialog);
  res::put_text(ctl::work_dir, f.work_dir);
}

int Repr_Analysis_Gui_Main(const std::vector<std::string>& args) {
  Front_End_State& f = front();
  front_end::start_front_end(f);
  // The job file, by the path it was opened under and by the code it is saved under, is the
  // program's loaded file.
  murv::name_loaded_files([] {
    // front() is asked at each call and nothing is captured, so the list follows the job as it is
    // opened or saved under another name.
    std::vector<std::string> files;
    for (const std::string& name : {trim(front().job_path), trim(front().job_code)})
      if (!name.empty()) files.push_back(name + ".smb");
    return files;
  });
  // Must come before the argument is read, because it also resets the job's part of front(), which
  // the argument then fills.
  Smb_Job_Defaults();
  Read_Repr_Gui_Arguments(args);
  res::bind_window_messages();
  // At (15, 15) in the kit's default size.
  kit::MainWindowFrame frame;
  frame.left = frame.top = 15;
  frame.dialog_size = false;
  res::open_main_window("Vandrosk Gui Interface", ctl::menu, 0, 0, ctl::dialog, frame);
  res::put_toolbar(0, 1, ctl::toolbar);
  res::status_bar_parts({6000, 3000, 1000});
  res::select_dialog(ctl::dialog);
  res::grid_row_label(ctl::k_grid, 1, "K-Vector");
  for (int32_t i = 1; i <= std::min(3, res::grid_row_count(ctl::atoms)); ++i) res::grid_row_label(ctl::atoms, i, atom_label(i));
  f.suite_dir = kit::os::environment("KORVALIN");
  // Waits until the window and dialog exist, since it fills the dialog and may raise error boxes.
  Read_Smb_File();
  // The first function names the commands that end the loop, which is why the dispatcher has no
  // case for quit or exit.
  front_end::run_main_window(
      ctl::dialog, [](int32_t command) { return command == cmd::quit || command == cmd::exit; }, Dispatch_Repr_Analysis_Event,
      loop_probe());
  return 0;
}

void Dispatch_Repr_Analysis_Event(const kit::Message& m) {
  Front_End_State& f = front();
  if (m.kind == kit::MsgKind::PushButton) {
    if (m.value1 == kit::id_help) show_help();
    else Select_Repr_Work_Directory();
    return;
  }
  if (m.kind == kit::MsgKind::FieldChanged) {
    Set_Smb_Atom_Rows(m);
    return;
  }
  if (m.kind != kit::MsgKind::MenuSelect) return;
  // Built once, on the first menu command. The lambda drops the bool of Write_Smb_File, which has
  // already shown its own error box.
  static const front_end::Save_Commands saving{cmd::save, cmd::save_as, Check_Smb_Job, [] { Write_Smb_File(); },
                                               Save_Smb_As};
  // True means the command was a save and is done, so the switch below has no case for either.
  if (front_end::run_save_command(f, m.value1, saving)) return;
  switch (m.value1) {
    case cmd::run:
      Check_Smb_Job();
      // The order matters: a job that fails the check is never written over the old file, and the
      // program is not started on a file that could not be written.
      if (f.check_failed || !Write_Smb_File()) break;
      Run_Repr_Analysis_Console("vandrosk");
      View_Repr_Analysis_File("bsr");
      break;
    case cmd::help:
      show_help();
      break;
    case cmd::new_job:
      Smb_Job_Defaults();
      Put_Smb_Job();
      break;
    case cmd::open:
      // The reset precedes the choice, as it would otherwise act on the path just chosen; it also
      // means lines absent from the new file leave defaults and not values of the previous job.
      Smb_Job_Defaults();
      Select_Smb_File();
      Read_Smb_File();
      break;
    case cmd::view_bsr:
    case cmd::view_results:
      View_Repr_Analysis_File("bsr");
      break;
    case cmd::view_kv:
      View_Repr_Analysis_File("kv");
      break;
    case cmd::edit_input:
      // Opens the file on disk as last saved; edits in the dialog that were not saved are not in
      // it.
      View_Repr_Analysis_File("smb");
      break;
    default:
      break;
  }
}

}  // namespace gvandrosk

// Made by the resource compiler from resources/gvandrosk.kres.
const kit::ResourceSet& gvandrosk_resources_set();

// The generated function lives in the global namespace, so its declaration and this forwarder
// stand after the namespace is closed.
const kit::ResourceSet& gvandrosk::gvandrosk_resources() { return gvandrosk_resources_set(); }
