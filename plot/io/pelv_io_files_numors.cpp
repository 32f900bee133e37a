// Numors, the raw run files of the institute's two-axis powder diffractometers: a range of
// numbers in a directory (dialog 182) or files chosen by name become one profile each; the
// instrument comes from the directory path or from dialog 180. A ".Z" numor is copied into
// the temporary directory and uncompressed there with the user's compression program. The
// header viewer writes the headers of chosen numors into a file and shows it.
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "kit/core/os.h"
#include "kit/core/scratch_folder.h"
#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "murvlib/murv_messages.h"
#include "murvlib/murv_numor_data.h"
#include "murvlib/murv_pattern_files.h"
#include "plot/io/pelv_io_files.h"
#include "plot/profile_slots/pelv_profile_slots.h"
#include "plot/state/pelv_initialize_state.h"
#include "plot/state/pelv_io_files_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_win_root_state.h"
#include "plot/xspace/pelv_xspace.h"
#include "runtime/files.h"
#include "runtime/fstr.h"

namespace pelv {

namespace {

namespace res = kit::res;
using kit::Message;
using kit::MsgKind;

constexpr char Nul = '\0';
constexpr const char* Numor_Filter = "Numor Data File |*.*;*.Z|";
constexpr const char* Numors_Title = "Select Numors to open";

// Range_Plain and Range_Compressed are the two buttons of one radio group: the group is set and
// read through Range_Plain, and the number that comes back is compared with Range_Compressed.
constexpr int32_t Range_Instrument = 1664, Range_Directory = 1659, Range_Browse = 1660, Range_First = 1661,
                  Range_Last = 1662, Range_Plain = 1663, Range_Compressed = 1021;
constexpr int32_t Instrument_Group = 1642, Instrument_Type = 1643, Instrument_Name = 1644;
// Upper limit on the directory entries that Browse scans. Names past the first 90000 are dropped
// before their numbers are compared, so they have no effect on the proposed range.
constexpr std::size_t Browse_Names = 90000;

// The order is that of the dialog's option list. The chosen option counts from 1 and is used here
// as index k - 1, so the list shown and this list must stay the same.
const std::vector<std::string> Range_Instruments = {"D1B", "D20", "D2B", "D4", "D1A", "SALSA"};

// One character, "/" while the start-up state holds a blank. Callers rely on the result never
// being empty, since they take its first character.
std::string sep() { return startup.Path_Sep.blank() ? std::string("/") : std::string(1, startup.Path_Sep.view()[0]); }

// Exactly n characters: a longer text loses its tail and a shorter one is filled with blanks, so
// fit("D20", 4) gives "D20 ". Tests for "no instrument" therefore trim first instead of asking for
// an empty string.
std::string fit(std::string_view s, std::size_t n) {
  std::string t(s.substr(0, std::min(s.size(), n)));
  t.resize(n, ' ');
  return t;
}

// Closing the window counts as button 2, the same as Cancel. Messages of another kind or another
// dialog give 0, which the dialog loops pass over before waiting again.
int32_t button_of(const Message& m, int32_t dialog) {
  if (m.kind == MsgKind::PushButton && m.win == dialog) return m.value1;
  if (m.kind == MsgKind::CloseRequest && m.win == dialog) return 2;
  return 0;
}

// The six-digit number at the start of a name, if it reads as one.
bool leading_number(std::string_view name, int32_t& n) {
  // "012345.Z" is cut to "012345" and gives 12345, while "1234.Z" fails because its six characters
  // include the dot. The whole trimmed piece has to be digits with an optional sign. A false
  // result may still have changed n, so callers must not use it then.
  const std::string_view six = name.substr(0, std::min<std::size_t>(6, name.size()));
  const std::string t = fio::trim(six);
  if (t.empty()) return false;
  const char* end = t.data() + t.size();
  // from_chars takes no leading plus sign, so that is stepped over by hand. Comparing the end
  // pointer is what refuses a number followed by other characters.
  const auto r = std::from_chars(t.data() + (t[0] == '+' ? 1 : 0), end, n);
  return r.ec == std::errc() && r.ptr == end;
}

// The root handler's numor directory: the current directory, the first time a numor command runs.
void numor_data_dir_once() {
  // The flag makes later calls return at once, so a directory already held in the root window's
  // state is not overwritten by the next command.
  if (root_window.NumorDirReady) return;
  std::string d = kit::os::current_directory();
  // The stored directory ends in exactly the separator it needs: a root directory already has one
  // and gets no second. The empty test comes first because back() must not be called on an empty
  // string.
  if (d.empty() || d.back() != sep()[0]) d += sep();
  root_window.NumorDataDir = d;
  root_window.NumorDirReady = true;
}

// A file-dialog selection: "directory NUL name NUL ..." or one full path.
struct Numor_Selection {
  // Held without a closing separator after a split, since the loading loops put one between
  // directory and name themselves.
  std::string directory;
  std::vector<std::string> names;
};

// Brings both kinds of selection into one text and splits that, so that the loops see only a
// directory and a list of names. Names are appended, so sel must come in empty. False means
// cancelled or nothing chosen, and the commands then return with the loaded profiles untouched.
bool choose_numors(Numor_Selection& sel) {
  const res::FileSelection chosen = res::select_files(Numor_Filter, Numors_Title);
  if (!chosen.chosen || chosen.names.empty()) return false;
  std::string text = chosen.names.size() == 1 ? chosen.directory + sep() + chosen.names[0] : chosen.joined();
  // Blanks go first: a blank behind the last NUL would otherwise hide that NUL from the loop that
  // strips them.
  text = fio::trim(text);
  while (!text.empty() && text.back() == Nul) text.pop_back();
  const std::size_t nul = text.find(Nul);
  if (nul != std::string::npos) {
    sel.directory = text.substr(0, nul);
    std::size_t from = nul + 1;
    // With "/data" NUL "012345" NUL "012346" the directory is "/data" and two names follow. The
    // last name has no NUL behind it, so its end is limited to the text's size, and two NULs in a
    // row yield no empty name.
    while (from <= text.size()) {
      const std::size_t next = std::min(text.find(Nul, from), text.size());
      if (next > from) sel.names.push_back(text.substr(from, next - from));
      from = next + 1;
    }
  } else {
    // A single path is divided at its last separator: "/data/d20/012345" gives "/data/d20" and
    // "012345". Without a separator the directory stays empty and the whole text is the name.
    const std::size_t at = text.rfind(sep());
    sel.directory = at == std::string::npos ? std::string() : text.substr(0, at);
    sel.names.push_back(at == std::string::npos ? text : text.substr(at + 1));
  }
  return !sel.names.empty();
}

// The instrument of a selection: from its directory, else asked in dialog 180; blank: none.
std::string selection_instrument(const Numor_Selection& sel) {
  std::string name = Instrument_From_Path(sel.directory);
  if (fio::trim_view(name).empty()) {
    // The four blanks are not just a default: the dialog takes the length of the string it
    // receives as the width of its answer.
    name = std::string(4, ' ');
    Select_Instrument_Dialog(name);
  }
  return name;
}

// Whether a numor is compressed: ".Z" in the file's own name, not in a folder's.
bool compressed_numor(std::string_view path) {
  return path.substr(name_start(path)).find(".Z") != std::string_view::npos;
}

// Reads one numor into the working record, uncompressing it first when its name holds ".Z".
// False when the numor was skipped before it could be read.
bool read_numor(std::string full_path, std::string numor_name, const std::string& instrument, murv::Powder_Numor& num,
                std::optional<bool> header_only = std::nullopt) {
  // Decided before the call below, which replaces full_path by the path of the unpacked file,
  // whose name no longer shows whether there is a folder to remove.
  const bool compressed = compressed_numor(full_path);
  fio::TemporaryPath u;  // the folder of an uncompressed copy
  // Uncompress_Numor has already shown its message, so the loading loops just go on with the next
  // numor.
  if (compressed && !Uncompress_Numor(full_path, numor_name, u)) return false;
  murv::Read_Powder_Numor(full_path, instrument, num, header_only);
  // The folder may go only after the reader has finished with the file in it. The result is true
  // even when the reader failed: that failure is left in murv::numor_error, which store_numor
  // looks at first.
  if (compressed) u.remove();
  return true;
}

// Next goes on with the following numor. Stop_Loop ends the loop but still lets end_of_load run,
// while End_Command makes the command return at once without it.
enum class Stored { Next, Stop_Loop, End_Command };

// Files the working numor as the next profile; path is what the profile's name and the
// recent list record.
Stored store_numor(const murv::Powder_Numor& num, const std::string& path) {
  Profile_Slots& s = profile_slots;
  // The error state belongs to the read just done, so it is tested before anything is taken from
  // num and before a slot is used.
  if (murv::numor_error.failed) {
    murv::Show_Error_Box(murv::numor_error.text());
    return Stored::End_Command;
  }
  // Tested before the count is raised, so that nperfiles cannot pass Max_Profiles and index a slot
  // that does not exist.
  if (s.nperfiles >= Max_Profiles) {
    murv::Show_Info_Box("The maximum number of profiles has been attained!");
    return Stored::Stop_Loop;
  }
  // The pattern is built directly in its slot, so the slot is counted before the data are known to
  // be good. Each refusal further down has to lower the count again, or an unusable profile would
  // stay in the list.
  ++s.nperfiles;
  murv::Diffraction_Pattern& pat = s.Profiles(s.nperfiles);
  const std::array<bool, 1> active{true};
  murv::Numors_To_Pattern(std::span<const murv::Powder_Numor>(&num, 1), 1, active, pat);
  std::string prefix, reason;
  // Written as a negated "less than" so that a NaN limit is refused too. The point count is tested
  // before x(1) and x(npts) are read, because an empty pattern has neither. A pattern of one point
  // fails the last test, since x(1) is not below itself.
  if (!(pat.xmin < pat.xmax)) prefix = "ERROR Opening file: ", reason = "xmin value >= xmax value";
  else if (pat.npts < 1) prefix = "ERROR in file: ", reason = "npts<1";
  else if (!(pat.x(1) < pat.x(pat.npts))) prefix = "ERROR Opening file: ", reason = "x(1)>=x(npts)";
  if (!reason.empty()) {
    murv::Show_Error_Box(prefix + fio::trim(path) + "\r" + reason);
    --s.nperfiles;
    return Stored::Next;
  }
  // Needed only when the x array is missing or its upper bound differs from npts. Arrays that
  // already fit the point count are left as they are.
  if (!pat.x.allocated() || pat.npts != pat.x.ubound(1)) Store_Pattern_In_Profile(pat);
  Profile_Info& info = s.Profiles_Info(s.nperfiles);
  Init_Profile_Info(info);
  // The whole path goes into file_name and file_dir stays empty, unlike the profiles of pattern
  // files, where the two are kept apart.
  info.file_name = fio::trim(path);
  info.file_dir = "";
  info.kind = "DATA";
  info.data_format = fit(num.instrument.view(), 12);
  // Bounds from 1 to 0 allocate arrays without elements. A numor brings no reflections, but the
  // arrays then exist and can be asked for their size.
  info.ref_code.allocate({fio::Bounds{1, 0}});
  info.ref_phase.allocate({fio::Bounds{1, 0}});
  info.ref_pos.allocate({fio::Bounds{1, 0}});
  info.ref_label.allocate({fio::Bounds{1, 0}});
  // Preset to the refusing value, so the profile is kept only if the check changes it. On refusal
  // the message is shown and the slot is given back.
  int32_t status = -1;
  std::string message(200, ' ');
  Check_Xspace_Merge(pat, info, status, message);
  if (status == -1) {
    murv::Show_Error_Box(fio::trim(message.substr(0, 200)));
    --s.nperfiles;
    return Stored::Next;
  }
  // Reached only by an accepted profile, so refused numors never enter the recent list.
  note_loaded_file(s, info);
  Add_Recent_File(fio::trim(path));
  Update_Recent_Files();
  return Stored::Next;
}

// Shared ending of both loading commands. It treats only the last profile stored, and the word
// passed depends on how many there are: with five profiles it is "RIETV", with six it is "DATA".
// If nothing was loaded, only the flag is cleared.
void end_of_load() {
  Profile_Slots& s = profile_slots;
  if (s.nperfiles >= 1) murv::Release_Pattern_Arrays(s.Profiles(s.nperfiles), s.nperfiles <= 5 ? "RIETV" : "DATA");
  open_files.UniformProfiles = false;
}

// Pads on the left, so 1234 becomes "001234". The length is tested before the subtraction because
// sizes are unsigned and 6 minus a larger size would wrap round. A longer number is returned
// uncut, which is why the range dialog refuses numbers above 999999.
std::string six_digits(int32_t n) {
  std::string t = std::to_string(n);
  return std::string(t.size() < 6 ? 6 - t.size() : 0, '0') + t;
}

// The type entries of a group of dialog 180, and the names of a group and type (empty: the
// name list stays as it is).
std::vector<std::string> instrument_types(int32_t group) {
  // Group 4 and any unexpected number share the last case. Its second entry is blank, which keeps
  // two type rows for every group.
  switch (group) {
    case 1: return {"Powder Diffractometers", "Single-crystal Diffractometers"};
    case 2: return {"Large-scale structure Diffractometers", "Reflectometers"};
    case 3: return {"Time of Flight Spectrometers", "High-resolution Spectometers"};
    default: return {"Three-axis Spectrometers", " "};
  }
}
std::vector<std::string> instrument_names(int32_t group, int32_t type) {
  if (group == 1 && type == 1) return {"D1A", "D1B", "D2B", "D4", "D20", "SALSA"};
  if (group == 1 && type == 2) return {"CYCLOPS", "D3", "D9", "D10", "D15", "D19", "D23", "OrientExpress", "VIVALDI"};
  if (group == 2 && type == 1) return {"D11", "D16", "D22", "LADI-III"};
  if (group == 2 && type == 2) return {"SuperADAM", "D17", "FIGARO"};
  if (group == 3 && type == 1) return {"IN4", "IN5", "IN6", "D7", "BRISP"};
  if (group == 3 && type == 2) return {"IN10", "IN11", "IN13", "IN15", "IN16"};
  // Counterpart of the default case of instrument_types: type 1 of a group that is neither 2 nor 3
  // lands here, group 1 having returned above. Type 2 of group 4 gives an empty list, so the
  // dialog keeps the names it shows.
  if (group != 2 && group != 3 && type == 1) return {"IN1", "IN8", "IN12", "IN14", "IN20", "IN22"};
  return {};
}

}  // namespace

// Splits the path at the separators and takes the part that follows a data folder or a three-digit
// cycle folder, fitted to four characters. "/net/data/d20" and "/net/083/d20" both give "d20 ".
// The letters keep their case. Four blanks mean that nothing was recognised, and the caller then
// asks the user.
std::string Instrument_From_Path(std::string_view path_in) {
  const std::string path = fio::trim(path_in);
  const char s = sep()[0];
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t at; (at = path.find(s, from)) != std::string::npos; from = at + 1)
    parts.push_back(path.substr(from, at - from));
  // The text after the last separator is a part too, so parts holds at least one element, even for
  // an empty path.
  parts.push_back(path.substr(from));
  // The first match ends the search. The last part is not tested because no instrument could
  // follow it.
  for (std::size_t k = 0; k + 1 < parts.size(); ++k) {
    const std::string head = parts[k].substr(0, std::min<std::size_t>(6, parts[k].size()));
    bool cycle = false;
    if (parts[k].size() == 3) {
      int32_t n = 0;
      const auto r = std::from_chars(parts[k].data(), parts[k].data() + 3, n);
      // All three characters must be read and the number must be positive, so "083" counts as a
      // cycle but "000", "-12" and "12a" do not.
      cycle = r.ec == std::errc() && r.ptr == parts[k].data() + 3 && n > 0;
    }
    if (head == "data" || head == "data-1" || cycle) return fit(parts[k + 1], 4);
  }
  return std::string(4, ' ');
}

// The length of name on entry fixes the length of the answer. It is blanked first, so Cancel, a
// closed window or no valid choice all return blanks, which callers take as "no instrument".
void Select_Instrument_Dialog(std::string& name) {
  const std::size_t width = name.size();
  name.assign(width, ' ');
  res::load_dialog(Select_Instrument_Dialog_Id);
  res::put_option(Instrument_Group, 1);
  res::put_options(Instrument_Type, instrument_types(1), 1);
  // A copy of what the name list shows at the moment. The chosen row is looked up here after OK,
  // so the two have to be changed together.
  std::vector<std::string> names = instrument_names(1, 1);
  res::put_options(Instrument_Name, names, 1);
  res::show_dialog(res::Show::Modal);
  res::enable_messages(MsgKind::FieldChanged, true);
  for (;;) {
    const Message m = res::wait_message();
    if (m.kind == MsgKind::FieldChanged && m.win == Select_Instrument_Dialog_Id) {
      const int32_t group = res::get_option(Instrument_Group);
      // A new group puts the type back to its first row, so the names loaded with it are those of
      // type 1 and not of the type selected before.
      if (m.value1 == Instrument_Group) {
        res::put_options(Instrument_Type, instrument_types(group), 1);
        names = instrument_names(group, 1);
        res::put_options(Instrument_Name, names, 1);
      } else if (m.value1 == Instrument_Type) {
        const std::vector<std::string> chosen = instrument_names(group, res::get_option(Instrument_Type));
        // With an empty answer both the list on screen and names stay as they were. Clearing only
        // one of them would make the chosen row point to a wrong or missing name.
        if (!chosen.empty()) {
          names = chosen;
          res::put_options(Instrument_Name, names, 1);
        }
      }
      continue;
    }
    const int32_t b = button_of(m, Select_Instrument_Dialog_Id);
    if (b == 1) {
      const int32_t k = res::get_option(Instrument_Name);
      // The row is checked because an index outside names must not be read. In that case the
      // dialog still ends and the name stays blank.
      if (k >= 1 && k <= int32_t(names.size())) name = fit(names[std::size_t(k - 1)], width);
      break;
    }
    if (b == 2) break;
  }
  res::enable_messages(MsgKind::FieldChanged, false);
  res::unload_dialog();
}

void Numor_Range_Dialog(std::string& instrument, std::string& directory, int32_t& first, int32_t& last,
                        bool& compressed) {
  // Every result is reset first and filled in only after a valid OK. A blank instrument is
  // therefore the sign of a cancelled or refused dialog, and Load_Powder_Numors tests just that.
  instrument = std::string(4, ' ');
  directory.clear();
  first = last = 0;
  compressed = false;
  // Start values outside the expected order: the first number found replaces both. If no name
  // starts with a number, the fields show 999999 and 0, and OK then refuses that range because the
  // last is below the first.
  int32_t smallest = 999999, largest = 0;
  res::load_dialog(Numor_Range_Dialog_Id);
  res::put_options(Range_Instrument, Range_Instruments, 1);
  res::put_text(Range_Directory, "");
  res::put_integer(Range_First, 0);
  res::put_integer(Range_Last, 0);
  res::put_radio(Range_Plain);
  res::show_dialog(res::Show::Modal);
  res::enable_messages(MsgKind::FieldChanged, true);
  for (;;) {
    const Message m = res::wait_message();
    const int32_t b = button_of(m, Numor_Range_Dialog_Id);
    if (b == Range_Browse) {
      std::string d = fio::trim(res::get_text(Range_Directory));
      if (!res::select_directory("Select Data Directory", d, true)) continue;
      res::put_text(Range_Directory, d);
      std::vector<std::string> names = kit::os::list_files(kit::os::current_directory(), "*");
      if (names.size() > Browse_Names) names.resize(Browse_Names);
      for (const std::string& n : names) {
        int32_t k = 0;
        // Names that do not start with a number are passed over. From "012345", "012400.Z" and
        // "notes" the range becomes 12345 to 12400.
        if (!leading_number(n.substr(0, std::min<std::size_t>(10, n.size())), k)) continue;
        smallest = std::min(smallest, k);
        largest = std::max(largest, k);
      }
      res::put_integer(Range_First, smallest);
      res::put_integer(Range_Last, largest);
    } else if (b == 1) {
      const int32_t k = res::get_option(Range_Instrument);
      const std::string chosen = k >= 1 && k <= int32_t(Range_Instruments.size()) ? Range_Instruments[std::size_t(k - 1)] : "";
      const std::string dir = res::get_text(Range_Directory);
      const int32_t lo = res::get_integer(Range_First), hi = res::get_integer(Range_Last);
      // Equal limits are allowed and mean a single numor. Both refusals also leave the dialog,
      // with the instrument still blank, so nothing is loaded.
      if (hi < lo) {
        murv::Show_Info_Box("No Numors for allocating are present!!!");
      } else if (lo < 0 || hi > 999999) {
        // A number above six digits has no numor file name.
        murv::Show_Info_Box("Numor numbers above 999999 are not supported");
      } else {
        instrument = chosen.empty() ? std::string(4, ' ') : fit(chosen, 4);
        directory = dir.substr(0, std::min<std::size_t>(512, dir.size()));
        first = lo;
        last = hi;
        compressed = res::get_radio(Range_Plain) == Range_Compressed;
      }
      break;
    } else if (b == 2) {
      break;
    }
  }
  res::enable_messages(MsgKind::FieldChanged, false);
  res::unload_dialog();
}

// On success full_path and numor_name are changed to the unpacked file, which lies in the folder
// that made owns, so the caller must keep made alive until the file has been read. On failure a
// message has been shown and no folder is left behind, but the two names may already have been
// changed.
bool Uncompress_Numor(std::string& full_path, std::string& numor_name, fio::TemporaryPath& made) {
  const std::string temp = murv::numor_data_state.Temp_Dir.trim();
  const std::string name = fio::trim(numor_name);
  // The copy and what the program makes of it go in a folder of the program's own there, so that
  // a file of the numor's name in the temporary directory is neither replaced nor removed; its
  // serial keeps it apart from the folder of headerinfo.tmp, which the same run may hold.
  static int32_t serial = 0;
  const auto unmade = [&](const kit::ScratchFailure& f) {
    if (f.no_temporary_folder) murv::Show_Info_Box("No temporary directory was found in your system");
    else murv::Show_Error_Box("Unable to copy " + fio::trim(full_path) + " into " + temp + ": " + f.status.message);
  };
  if (!kit::make_scratch_folder(made, "tavimore-2006", unmade, temp, "-" + std::to_string(++serial))) return false;
  const std::string folder = made.path() + sep();
  const std::string copied = folder + name;
  if (!kit::os::copy_file(full_path, copied)) {
    murv::Show_Error_Box("Unable to copy " + fio::trim(full_path) + " into " + temp);
    made.remove();
    return false;
  }
  const std::size_t z = name.rfind(".Z");
  // "012345.Z" becomes "012345", the name under which the program is expected to leave its result.
  const std::string plain = z == std::string::npos ? name : name.substr(0, z);
  // The program runs in that folder on the copy, from an argument vector.
  std::vector<std::string> argv = kit::os::split_command(startup.Compress_Prog.trim());
  // This joined text serves only the error message; what is run is argv.
  const std::string command = startup.Compress_Prog.trim() + " " + name;
  argv.push_back(name);
  // The current directory belongs to the whole process, so it is noted here and put back after the
  // run, whether or not a program was started.
  const std::string before = kit::os::current_directory();
  kit::os::change_directory(folder);
  kit::os::CommandFlags flags;
  // Waiting is essential: the test for the unpacked file follows directly, and without it the file
  // could still be missing or half written.
  flags.wait = true;
  flags.hidden = true;
  flags.directory = folder;
  flags.empty_input = true;
  // The outcome of the run is not taken from the program but from the file it should leave. An
  // empty setting starts nothing, and the missing file is then reported below.
  if (!argv.empty() && !fio::trim_view(argv[0]).empty()) res::run_command(argv, flags);
  kit::os::change_directory(before);
  numor_name = plain;
  full_path = folder + numor_name;
  if (!kit::os::file_exists(full_path)) {
    murv::Show_Error_Box("The command \"" + command + "\" left no file " + full_path);
    made.remove();
    return false;
  }
  return true;
}

void Load_Powder_Numors() {
  numor_data_dir_once();
  murv::Init_Data_Directories();
  std::string instrument, directory;
  int32_t first = 0, last = 0;
  bool compressed = false;
  Numor_Range_Dialog(instrument, directory, first, last, compressed);
  // Returning before the count is reset keeps the loaded profiles when the dialog was cancelled.
  if (fio::trim_view(instrument).empty()) return;
  profile_slots.nperfiles = 0;
  murv::Powder_Numor num;
  // Both ends are included. The dialog's limit of 999999 also keeps the counter far from overflow.
  for (int32_t n = first; n <= last; ++n) {
    // Numor 1234 is looked for as "001234", or as "001234.Z" when compressed files were chosen.
    const std::string name = six_digits(n) + (compressed ? ".Z" : "");
    const std::string path = fio::trim(directory) + sep() + name;
    if (!read_numor(path, name, instrument, num)) continue;
    const Stored r = store_numor(num, path);
    if (r == Stored::End_Command) return;
    if (r == Stored::Stop_Loop) break;
  }
  end_of_load();
}

void Open_Numor_Files() {
  numor_data_dir_once();
  murv::Init_Data_Directories();
  Numor_Selection sel;
  if (!choose_numors(sel)) return;
  const std::string instrument = selection_instrument(sel);
  if (fio::trim_view(instrument).empty()) return;
  // The new files replace the loaded profiles. This waits until both the selection and the
  // instrument are settled, so that cancelling either one loses nothing.
  profile_slots.nperfiles = 0;
  murv::Powder_Numor num;
  for (const std::string& name : sel.names) {
    const std::string path = fio::trim(sel.directory) + sep() + name;
    // Only the separate numor name is limited to 60 characters; the path keeps the full name for
    // opening the file.
    if (!read_numor(path, name.substr(0, std::min<std::size_t>(60, name.size())), instrument, num)) continue;
    const Stored r = store_numor(num, path);
    if (r == Stored::End_Command) return;
    if (r == Stored::Stop_Loop) break;
  }
  end_of_load();
}

bool Write_Numor_Headers(const std::string& file, const std::string& directory, const std::vector<std::string>& names,
                         std::string instrument) {
  // The string is a copy, so the caller's text stays as it was. Names taken from a path may be in
  // small letters, "d20" for example, while the lists below are in capitals. The cast is needed
  // because toupper is undefined for negative char values.
  for (char& c : instrument) c = char(std::toupper(static_cast<unsigned char>(c)));
  const std::string inst = fio::trim(instrument);
  fio::AtomicFile written(file);
  if (!written.is_open()) {
    murv::Show_Error_Box("Unable to create the file " + file + ": " + fio::failure_reason(written.status()));
    return false;
  }
  std::ostream& out = written.stream();
  // The two groups exclude each other and decide which reader and header writer are used. The
  // instrument is the same for all names, so one in neither group ends the loop instead of
  // skipping a single numor.
  const bool powder = inst == "D1A" || inst == "D1B" || inst == "D2B" || inst == "D4" || inst == "D20";
  const bool sxtal = inst == "D9" || inst == "D19";
  murv::Powder_Numor pnum;
  murv::SXTAL_Numor snum;
  for (const std::string& name : names) {
    std::string path = fio::trim(directory) + sep() + name;
    std::string numor_name = name.substr(0, std::min<std::size_t>(60, name.size()));
    const bool compressed = compressed_numor(path);
    fio::TemporaryPath u;  // the folder of an uncompressed copy
    if (compressed) {
      // The message has been shown and no folder is left, so the other numors are still listed.
      if (!Uncompress_Numor(path, numor_name, u)) continue;
    }
    if (!powder && !sxtal) {
      murv::Show_Info_Box("Impossible to read Numor of Instrument " + inst);
      if (compressed) u.remove();
      break;
    }
    if (powder) {
      // The last argument asks for the header only, since no counts are written to the listing.
      murv::Read_Powder_Numor(path, instrument, pnum, true);
      if (!murv::numor_error.failed) murv::Write_Powder_Numor_Header(pnum, out);
    } else {
      murv::Read_SXTAL_Numor(path, instrument, snum, true);
      if (!murv::numor_error.failed) murv::Write_SXTAL_Numor_Header(snum, out);
    }
    // Removed before the error test, so the unpacked copy goes on the failing way out too.
    if (compressed) u.remove();
    if (murv::numor_error.failed) {
      murv::Show_Error_Box(murv::numor_error.text());
      // No viewer: the file stays as written for the user to look at.
      (void)written.commit();
      return false;
    }
  }
  if (const fio::Status st = written.commit(); !st.ok()) {
    murv::Show_Error_Box("Unable to write the file " + file + ": " + fio::failure_reason(st));
    return false;
  }
  return true;
}

void View_Numor_Header() {
  numor_data_dir_once();
  murv::Init_Data_Directories();
  Numor_Selection sel;
  // Each of these early returns comes before a folder is made, so a cancelled command leaves
  // nothing to tidy up.
  if (!choose_numors(sel)) return;
  const std::string instrument = selection_instrument(sel);
  if (fio::trim_view(instrument).empty()) return;
  // The listing is a scratch file in a folder of the program's own in the system's temporary
  // folder, never a headerinfo.tmp of the data folder (a user's, which it would replace and then
  // remove): the folder goes with all it holds once the viewer is closed, and when a signal ends
  // the program meanwhile.
  fio::TemporaryPath folder;
  const auto unmade = [](const kit::ScratchFailure& f) {
    murv::Show_Error_Box(f.no_temporary_folder
                             ? "Unable to create the file headerinfo.tmp: the temporary folder cannot be used (" +
                                   f.status.message + ")"
                             : "Unable to create the file headerinfo.tmp: " + f.status.message);
  };
  if (!kit::make_scratch_folder(folder, "tavimore-2006", unmade)) return;
  const std::string file = (std::filesystem::path(folder.path()) / "headerinfo.tmp").string();
  if (!Write_Numor_Headers(file, sel.directory, sel.names, instrument)) return;
  const int32_t child = res::open_child_window("Internal Viewer Window", 0);
  res::view_text_file(file, "Internal Viewer Window");
  res::close_child_window(child);
}

}  // namespace pelv
