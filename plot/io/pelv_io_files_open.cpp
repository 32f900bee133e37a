// Opening profile files: calculated-profile files, pattern files (one or several, each bank of
// an ISIS file a profile), buffer files and the recent entries of the File menu.
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/core/os.h"
#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "kit/qt/backend.h"
#include "murvlib/murv_messages.h"
#include "murvlib/murv_pattern_files.h"
#include "plot/initialize/pelv_initialize.h"
#include "plot/io/pelv_io_files.h"
#include "plot/io/pelv_prf_reader.h"
#include "plot/profile_slots/pelv_profile_slots.h"
#include "plot/state/pelv_initialize_state.h"
#include "plot/state/pelv_io_files_state.h"
#include "plot/state/pelv_prf_reader_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/xspace/pelv_xspace.h"
#include "runtime/errors.h"
#include "runtime/files.h"
#include "runtime/fstr.h"
#include "runtime/job_folder.h"
#include "runtime/line_reader.h"

namespace pelv {

namespace {

namespace res = kit::res;
namespace box = kit::qt::box;

constexpr char Nul = '\0';
constexpr const char* Limit_Message = "The maximum number of profiles has been attained!";

std::string sep() { return startup.Path_Sep.blank() ? std::string("/") : std::string(1, startup.Path_Sep.view()[0]); }

// At most n characters, with no filling up to n. A shorter text comes back whole.
std::string cut(std::string_view s, std::size_t n) { return std::string(s.substr(0, n)); }

// Anything but an explicit yes counts as no, so closing the box never overwrites a file or a
// profile.
bool yes_no(const std::string& text, const std::string& title) {
  return res::message_box(box::yes_no, box::icon_question, 2, text, title) == box::answer_yes;
}

// Dialog 104 with the last choice preselected (row 1 the first time); the chosen row, or 0
// after Cancel. FormatChoice takes the row.
int32_t choose_format() {
  res::load_dialog(Format_Dialog);
  // The remembered row is checked before use because it indexes Format_Radios. A value outside 1
  // to N_Pattern_Formats falls back to the first row.
  const int32_t row = open_files.FormatChoice >= 1 && open_files.FormatChoice <= N_Pattern_Formats
                          ? open_files.FormatChoice
                          : 1;
  res::put_radio(Format_Radios[row - 1]);
  const bool ok = Run_Modal_Dialog(Format_Dialog);
  int32_t chosen = 0;
  if (ok) {
    // The group reports the number of its checked button, which the loop turns back into a row
    // counted from 1. This must happen before the dialog is unloaded.
    const int32_t id = res::get_radio(Format_Radio_First);
    for (int32_t r = 1; r <= N_Pattern_Formats; ++r)
      if (Format_Radios[r - 1] == id) chosen = r;
  }
  res::unload_dialog();
  if (chosen == 0) return 0;  // cancelled, or no button of the group checked
  // Stored only after a real choice, so Cancel keeps the earlier preselection.
  open_files.FormatChoice = chosen;
  return chosen;
}

// Bounds from 1 to 0 give allocated arrays of no elements, the state of a profile without
// reflections.
void make_reflections_empty(Profile_Info& info) {
  info.ref_code.allocate({fio::Bounds{1, 0}});
  info.ref_phase.allocate({fio::Bounds{1, 0}});
  info.ref_pos.allocate({fio::Bounds{1, 0}});
  info.ref_label.allocate({fio::Bounds{1, 0}});
}

// True means that the pattern must not be stored and that the user has been told why. The status
// starts at -1 and only 0 lets the profile through, so a check that leaves it alone counts as a
// refusal.
bool merge_refused(murv::Diffraction_Pattern& pat, Profile_Info& info) {
  int32_t status = -1;
  std::string message(200, ' ');
  Check_Xspace_Merge(pat, info, status, message);
  if (status == 0) return false;
  murv::Show_Error_Box(fio::trim(cut(message, 200)));
  return true;
}

// Set only when the batch began with no profiles and left at least two: 0 before and 3 now gives
// true, 1 before and 4 now gives false. The caller must therefore note the count before it stores
// anything.
void update_uniform(int32_t before) { open_files.UniformProfiles = before == 0 && profile_slots.nperfiles >= 2; }

// The checks a newly read pattern must pass, its record filled in on the way; true when it
// may be stored.
bool accept_pattern(LoadedProfile& read, const std::string& name, const std::string& directory, int32_t row) {
  murv::Diffraction_Pattern& pat = read.pattern;
  std::string reason;
  // For a multi-bank file the reader's error is tested once by the caller, before the banks are
  // taken apart, so it is not looked at again for each bank.
  if (row != Multi_Bank_Row && murv::pattern_error.failed) {
    murv::Show_Error_Box("ERROR in file: " + name + "\r" + std::string(murv::pattern_error.text()));
    return false;
  }
  // The negated comparisons refuse NaN as well. The order matters: x(1) and x(npts) may be read
  // only once at least one point is known to exist.
  if (!(pat.xmin < pat.xmax)) reason = "xmin value >= xmax value";
  else if (pat.npts < 1) reason = "npts<1";
  else if (!(pat.x(1) < pat.x(pat.npts))) reason = "x(1)>=x(npts)";
  if (!reason.empty()) {
    murv::Show_Error_Box("ERROR Opening file: " + name + "\r" + reason);
    return false;
  }
  if (!pat.x.allocated() || pat.npts != pat.x.ubound(1)) Store_Pattern_In_Profile(pat);
  Profile_Info& info = read.info;
  Init_Profile_Info(info);
  info.file_name = name;
  info.file_dir = directory;
  info.kind = "DATA";
  // Rows count from 1 and the table of words from 0.
  info.data_format = PatternModeWords[row - 1];
  make_reflections_empty(info);
  // Comes last because the check is given the record, which has to be filled in by then.
  return !merge_refused(pat, info);
}

// Names of a selection text: "directory NUL name NUL ..." or one path. The directory of a
// path without a separator is the current one.
void split_selection(std::string text, std::string& directory, std::vector<std::string>& names) {
  text = fio::trim(text);
  while (!text.empty() && text.back() == Nul) text.pop_back();
  const std::size_t nul = text.find(Nul);
  if (nul != std::string::npos) {
    // "/d" NUL "a.dat" NUL "b.dat" gives the directory "/d" and two names. Entries that are empty
    // or blank are dropped, so a doubled NUL does no harm.
    directory = fio::trim(text.substr(0, nul));
    std::istringstream rest(text.substr(nul + 1));
    for (std::string n; std::getline(rest, n, Nul);)
      if (!fio::trim(n).empty()) names.push_back(fio::trim(n));
    return;
  }
  const std::size_t at = text.rfind(sep());
  if (at == std::string::npos) {
    directory = kit::os::current_directory();
    names.push_back(text);
  } else {
    // A file directly under the root gives an empty directory, and the caller's directory +
    // separator + name builds "/a.dat" again.
    directory = text.substr(0, at);
    names.push_back(text.substr(at + 1));
  }
}

}  // namespace

// Puts a path in the first place without doubling it. With A, B, C in the list, adding C swaps it
// with the first and gives C, B, A, while a new D moves all entries down, and the last one drops
// out if the list is full. A path already in first place changes nothing.
void Add_Recent_File(std::string_view path) {
  One_Based<fio::PathText, Max_Recent_Files>& r = startup.Recent_Files;
  const std::string_view p = fio::trim_view(path);
  int32_t k = 0;
  for (int32_t i = 1; i <= Max_Recent_Files; ++i)
    if (r(i).trimmed() == p) k = i;
  if (k == 1) return;
  if (k == 0) {
    // Runs from the end upwards in the list, so each entry is copied before it is overwritten. The
    // other direction would fill the list with the first entry.
    for (int32_t i = Max_Recent_Files; i >= 2; --i) r(i) = r(i - 1);
  } else {
    r(k) = r(1);
  }
  r(1) = p;
}

// At most one calculated profile is kept: a second one either replaces it in its slot, after a
// question, or is not taken over. The file is read into a record of its own first, so a failed
// read leaves the loaded profiles as they were.
void Open_Prf_File(std::string_view name) {
  Profile_Slots& s = profile_slots;
  std::string text(fio::trim_view(name));
  const std::size_t nul = text.find(Nul);
  // A one-name selection ends in NUL and a blank: that NUL is not a second name.
  if (nul != std::string::npos && nul + 2 == fio::len_trim(text)) text.resize(nul);
  if (text.find(Nul) != std::string::npos) {
    murv::Show_Error_Box("Trying to select more than one file!");
    return;
  }
  text = fio::trim(text);
  // Tested before reading, so a full list costs no work on the file.
  if (s.nperfiles >= Max_Profiles) {
    murv::Show_Error_Box(Limit_Message);
    return;
  }
  PrfRead read = Read_PRF_File(text);
  if (read.error) {
    // The reader says what is wrong; the box says in which file and at which line too.
    const int32_t line = prf_reader.failure_line;
    murv::Show_Error_Box("ERROR Opening file: " + text + (line > 0 ? ", line " + std::to_string(line) : "") + "\r" +
                         fio::trim(cut(read.message, 200)));
    return;
  }
  Set_Axis_Titles(read.profile.pattern.scattering_variable.trimmed());
  if (s.ProfilePRFloaded) {
    // A set loaded flag promises a valid slot number. If that is broken the program stops here
    // instead of indexing slot 0 or below.
    if (s.ProfilePRFactive < 1) throw fio::ProgramStop("Fault /pelv_io_files/Open_Prf_File/37");
    const std::string question = "The main window contain a PRF profile:\r\r" +
                                 s.Profiles_Info(s.ProfilePRFactive).file_name.trim() +
                                 "\r\rDo you want overwrite this profile?";
    if (yes_no(question, "Warning")) {
      // Pattern and record are replaced together in the same slot, so the number of profiles and
      // the active index stay valid.
      s.Profiles(s.ProfilePRFactive) = std::move(read.profile.pattern);
      s.Profiles_Info(s.ProfilePRFactive) = std::move(read.profile.info);
    }
  } else {
    // The redraw recomputes it; until then the invariant of the loaded flag holds.
    s.ProfilePRFactive = store_profile(s, std::move(read.profile));
  }
  Add_Recent_File(text);
  Update_Recent_Files();
  s.ProfilePRFloaded = true;
}

void Open_Pattern_Files(std::string_view selection) {
  Profile_Slots& s = profile_slots;
  // Noted before anything is stored, since update_uniform has to know whether this batch started
  // from an empty list.
  const int32_t before = s.nperfiles;
  std::string directory;
  std::vector<std::string> names;
  // A blank selection means the user is asked. Otherwise the text is split by the same rules,
  // which lets the recent list pass a single path.
  if (fio::trim_view(selection).empty()) {
    const res::FileSelection chosen = res::select_files(
        "Input Data File |*.dat;*.xy;*.xys;*.xye;*.uxd;*.sub;*.udf;*.csv;*.xrdml;*.bac;*.gsa;*.gss|",
        "Select data files to open");
    if (!chosen.chosen || chosen.names.empty()) return;
    directory = chosen.directory;
    names = chosen.names;
  } else {
    split_selection(std::string(selection), directory, names);
  }
  if (names.empty()) return;

  int32_t row = 0;
  // One name holding ".xy" or ".XY" settles the format for the whole selection, and the format
  // dialog is skipped. The search is for a piece of text, so ".xys" and ".xye" count as well.
  for (const std::string& n : names)
    if (n.find(".xy") != std::string::npos || n.find(".XY") != std::string::npos) row = XYSigma_Row;
  if (row == 0 && (row = choose_format()) == 0) return;
  const std::string word(PatternModeWords[row - 1]);
  directory = fio::trim(directory);

  // Goes from the last name to the first: of a, b and c, c gets the first free slot and a the last
  // one.
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    const std::string name = fio::trim(*it);
    if (s.nperfiles >= Max_Profiles) {
      murv::Show_Error_Box(Limit_Message);
      break;
    }
    const std::string path = directory + sep() + name;
    if (row != Multi_Bank_Row) {
      // Each file is read into a fresh record, which is moved to a slot only when accepted. A
      // refused file is dropped with it and the loop goes on, with no count to correct.
      LoadedProfile read;
      murv::Read_Pattern(path, read.pattern, word);
      if (accept_pattern(read, name, directory, row)) {
        store_profile(s, std::move(read));
        Add_Recent_File(path);
        Update_Recent_Files();
      }
      continue;
    }
    std::vector<murv::Diffraction_Pattern> banks(7);
    // Goes in as the room in banks and afterwards limits the loop over them, so the two sevens
    // must agree.
    int32_t count = 7;
    murv::Read_Patterns_Multi(path, banks, count, "ISIS");
    if (murv::pattern_error.failed) {
      murv::Show_Error_Box("ERROR in file: " + name + "\r" + std::string(murv::pattern_error.text()));
      continue;
    }
    // The limit can be reached in the middle of a file. The flag carries that out of the inner
    // loop, so that the remaining files do not each show the message again.
    bool full = false;
    for (int32_t k = 1; k <= count; ++k) {
      if (s.nperfiles >= Max_Profiles) {
        murv::Show_Error_Box(Limit_Message);
        full = true;
        break;
      }
      LoadedProfile read;
      read.pattern = banks[std::size_t(k - 1)];
      read.pattern.file_name = name;
      if (accept_pattern(read, name, directory, row)) {
        store_profile(s, std::move(read));
        Add_Recent_File(path);
        Update_Recent_Files();
      }
    }
    if (full) break;
  }
  if (s.nperfiles >= 1) murv::Release_Pattern_Arrays(s.Profiles(s.nperfiles), s.nperfiles <= 5 ? "RIETV" : "DATA");
  update_uniform(before);
}

void Save_Buffer_File() {
  std::string name = " ";
  const std::string filter = "Buffer Data File (*.buf)|*.buf|";
  res::select_file(kit::qt::file_flags::save, filter, "Save Buffer Data File", name);
  // The exit button is read right after the file dialog, whose outcome it describes. Zero means
  // cancelled, and nothing is written.
  if (res::exit_button() == 0) return;
  name = fio::trim(name);
  // The list of the loaded patterns never goes over one of them.
  if (output_refused(name)) return;
  if (kit::os::file_exists(name) &&
      !yes_no("The file exist,\rDo you want overwrite it?", "Over Write BUF file?"))
    return;
  // The list is put together in memory first, so the file is touched only when its full content is
  // ready.
  std::ostringstream lines;
  const Profile_Slots& s = profile_slots;
  for (int32_t i = 1; i <= s.nperfiles; ++i) {
    const Profile_Info& info = s.Profiles_Info(i);
    // One line for each profile of kind "DATA". Other kinds are left out, because Open_Buffer_File
    // reads every line with a pattern reader.
    if (info.kind.trimmed() == "DATA") lines << info.file_dir.trimmed() << sep() << info.file_name.trimmed() << '\n';
  }
  // Written whole or not at all: a failed write leaves an older buffer file as it was.
  if (const fio::Status st = fio::write_file_atomic(fio::trim(name), lines.str()); !st.ok())
    murv::Show_Error_Box("Unable to write buffer file " + fio::trim(name) + ": " + st.message);
}

void Open_Buffer_File(std::string_view name_in) {
  Profile_Slots& s = profile_slots;
  std::string name(name_in);
  if (fio::trim_view(name).empty()) {
    name = " ";
    res::select_file(0, "Buffer Data File (*.buf)|*.buf|", "Load Buffer Data File", name);
    if (res::exit_button() == 0) return;
  }
  name = fio::trim(name);
  // For a missing file the box offers to go on or to cancel. Going on leads to the open below,
  // which reports its own failure.
  if (!kit::os::file_exists(name) &&
      res::message_box(box::ok_cancel, box::icon_exclamation, 2, "File doesn't exist...", "File doesn't exist") !=
          box::answer_ok)
    return;
  Add_Recent_File(name);
  Update_Recent_Files();
  // One format is asked for and used for every file in the list, since the lines hold only paths.
  const int32_t row = choose_format();
  if (row == 0) return;
  const std::string word(PatternModeWords[row - 1]);
  const std::size_t at = name.rfind(sep());
  const std::string buffer_dir = at == std::string::npos ? std::string() : name.substr(0, at);

  // The shared line reader: CR before LF and an editor's byte-order mark are no part of a name.
  fio::LineReader in;
  if (!in.open(name)) {
    murv::Show_Error_Box("Unable to read buffer file (" + in.failure() + ")");  // the text keeps its blank
    return;
  }
  const int32_t before = s.nperfiles;
  for (std::string line; in.next(line);) {
    // The first blank line ends the list; whatever stands after it is not read.
    if (fio::trim_view(line).empty()) break;
    if (s.nperfiles >= Max_Profiles) {
      murv::Show_Error_Box(Limit_Message);
      return;
    }
    const std::size_t cut_at = line.rfind(sep());
    std::string dir_part, name_part;
    if (cut_at == std::string::npos) {
      name_part = fio::trim(line);
    } else {
      dir_part = line.substr(0, cut_at);
      name_part = fio::trim(line.substr(cut_at + 1));
    }
    // A name without a directory lies beside the buffer file (the current directory when the
    // buffer's name has none).
    std::string path = fio::trim(line);
    // With the buffer file "/d/run.buf" the line "a.dat" is opened as "/d/a.dat", while a line
    // with a directory is used as it stands.
    if (fio::trim_view(dir_part).empty()) path = buffer_dir.empty() ? name_part : buffer_dir + sep() + name_part;
    LoadedProfile read;
    murv::Diffraction_Pattern& pat = read.pattern;
    murv::Read_Pattern(path, pat, word);
    if (murv::pattern_error.failed) {
      // Only this file is dropped: the profiles loaded before stay.
      murv::Show_Error_Box("ERROR Opening file: " + name_part + "\r" + std::string(murv::pattern_error.text()));
      continue;
    }
    murv::Release_Pattern_Arrays(pat, "DATA");
    Profile_Info& info = read.info;
    Init_Profile_Info(info);
    info.file_name = name_part;
    info.file_dir = fio::trim(dir_part);
    info.kind = "DATA";
    make_reflections_empty(info);
    // Stored only after the check, so a refused file takes no slot and the next line is tried.
    if (!merge_refused(pat, info)) store_profile(s, std::move(read));
  }
  update_uniform(before);
}

// Both separators on every system: the program reads names written on Windows too.
std::size_t name_start(std::string_view path) { return fio::job_folder_length(path, true); }

std::size_t name_dot(std::string_view path) { return fio::name_dot(path, true); }

// Picks the opener by the file's extension. All three openers are given the full path, so none of
// them needs to ask for a file.
void Open_Recent_File(std::string_view name_in) {
  const std::string name = fio::trim(name_in);
  if (name.empty()) {
    murv::Show_Error_Box("Bad name: len_trim=0");
    return;
  }
  // The dot is looked for in the file's own name, and npos has to be caught here because substr
  // would throw on it.
  const std::size_t dot = name_dot(name);
  if (dot == std::string::npos) {
    murv::Show_Error_Box("Bad name: without extension");
    return;
  }
  const std::string ext = fio::trim(cut(std::string_view(name).substr(dot), 10));
  // The comparison is exact, which is why both spellings are listed. A mixed one such as ".Dat" is
  // reported as unknown.
  const auto one_of = [&](std::initializer_list<std::string_view> list) {
    for (std::string_view e : list)
      if (ext == e) return true;
    return false;
  };
  if (one_of({".buf", ".BUF"})) Open_Buffer_File(name);
  else if (one_of({".dat", ".DAT", ".xy", ".xys", ".XY", ".XYS", ".bac", ".BAC", ".gss", ".GSS"})) Open_Pattern_Files(name);
  else if (one_of({".prf", ".PRF"})) Open_Prf_File(name);
  else murv::Show_Error_Box("Unknown file extension ");
}

}  // namespace pelv
