// The run-file opener: every file of a run is opened by its kind, which fixes the names tried
// (built from the job code, the data-file code of the pattern, the pattern suffix and the phase
// number), the unit, the access and the message left when no name opens.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "refinement/run/kv_listing_line.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/line_reader.h"
#include "runtime/os.h"
#include "runtime/text.h"

namespace kv {

namespace {

constexpr int32_t Kind_Suffix = 1000;

enum class Access {
  Old,           // an existing file, read
  Old_Update,    // an existing file, read and then rewritten
  Replace,       // a new file, written
  Append,        // after an existing file's content, or a new file
  Any,           // opened whether it exists or not
  Existing_Old,  // asked for by name: only a name that exists is opened, read
};

// The failure message of a kind.
enum class Failure { Open_Error, Data_File, Reflection_File, Background, Background_Create, Resolution };

// What one call of the opener does.
struct Plan {
  int32_t unit = 0;
  Access access = Access::Old;
  std::vector<std::string> names;
  Failure failure = Failure::Open_Error;
  int32_t second_unit = 0;  // kind 2: the summary after the listing
};

// The names of one call: job code, data-file code, suffix S and phase text.
struct NameParts {
  std::string code, dcode, S, ph;
};

fio::OpenMode open_mode(Access a) {
  switch (a) {
    case Access::Old:
    case Access::Existing_Old: return fio::OpenMode::Old;
    case Access::Old_Update: return fio::OpenMode::ReadWrite;
    case Access::Replace: return fio::OpenMode::Replace;
    case Access::Append: return fio::OpenMode::Append;
    case Access::Any: return fio::OpenMode::Unknown;
  }
  return fio::OpenMode::Old;
}


// The message whole, however long the names it gives: no line of a fixed width cuts a name.
// Each message here names a file the run was given: its control bytes are shown visibly, so a
// terminal does not act on them.
void fail(std::string_view message) { run().Run_Error.set(fio::visible_name(message)); }

bool is_legal_kind(int32_t nopf) {
  if (nopf < -12 || nopf > 26) return false;
  return nopf != 0 && nopf != 23 && !(nopf >= -11 && nopf <= -2);
}

// Job codes whose first eight characters are "starting" once named a control file that was
// created empty; such a file is opened as it is (or created when missing), never replaced.
bool starting_job(std::string_view code) { return code.substr(0, 8) == "starting"; }

Plan control_file_plan(int32_t nopf, const NameParts& p) {
  Plan pl{Unit_Control, Access::Old_Update, {p.code + (nopf == 1 ? ".pcr" : ".new")}};
  if (starting_job(p.code)) pl.access = Access::Any;
  return pl;
}

Plan data_file_plan(const NameParts& p) {
  Plan pl{4, Access::Old, {}, Failure::Data_File};
  pl.names = {p.dcode};  // the extension is chosen per try (see try_data_file)
  return pl;
}

Plan reflection_file_plan(int32_t n, const NameParts& p) {
  Plan pl{15, Access::Old_Update, {}, Failure::Reflection_File};
  const std::string first = pat(n).Integrated_Flag
                                ? p.dcode + std::string(front().Data_File_Ext(n).trimmed())
                                : p.code + p.ph + p.S + ".hkl";
  pl.names = {first, p.dcode + p.S + ".int", "hkl" + p.ph + p.S + ".hkl", p.code + p.ph + p.S + ".int"};
  return pl;
}

Plan profile_file_plan(int32_t ph, const NameParts& p) {
  Plan pl{17, Access::Replace, {p.code + p.S + ".prf"}};
  if (ph <= -2) {
    pl.names = {p.code + p.S + std::to_string(-ph) + ".prf"};
  }
  return pl;
}

// The kinds that build their names from the job code alone or with S and ph.
Plan simple_plan(int32_t nopf, int32_t n, const NameParts& p) {
  const std::string& c = p.code;
  const std::string& S = p.S;
  const std::string& ph = p.ph;
  switch (nopf) {
    case 3: return {3, Access::Replace, {c + ".sym"}};
    case 4: return {2, Access::Append, {c + ".rpa"}};
    case 7: return {9, Access::Replace, {c + S + ".fou"}};
    case 8: return {10, Access::Replace, {c + S + ".hkl"}};
    case 9: return {11, Access::Append, {c + ".sav"}};
    case 10: return {16, Access::Replace, {(run().Hkl_Out_Flag ? "hkl_out" : c) + ph + S + ".hkl"}};
    case 14: return {14, Access::Replace, {c + ".sim"}};
    case 15: return {18, Access::Replace, {c + ph + ".sch"}};
    case 16: return {19, Access::Replace, {c + ".new"}};
    case 17: return {21, Access::Replace, {c + (n == 0 ? ".ins" : ".inp")}};
    case 18: return {22, Access::Replace, {c + ph + ".atm"}};
    case 19: return {23, Access::Replace, {c + ph + S + ".sub"}};
    case 20: return {24, Access::Old, {c + ".shp", "global.shp"}};
    case 21: return {25, Access::Old, {c + S + ".cor", "cor" + S + ".cor"}};
    case 22: return {26, Access::Replace, {c + ph + (n <= 1 ? std::string() : S) + "_cltr.int"}};
    case 24: return {29, Access::Replace, {c + ph + S + ".mic"}};
    case 25: return {31, Access::Replace, {c + ".spf"}};
    case 26: return {32, Access::Replace, {"edma.input"}};
    default: return {};
  }
}

Plan make_plan(int32_t nopf, int32_t n, int32_t ph, const NameParts& p) {
  Plan pl;
  switch (nopf) {
    case -1:
    case 1: pl = control_file_plan(nopf, p); break;
    case 2: pl = {Unit_Listing, Access::Replace, {p.code + ".out", p.code + ".sum"}}; pl.second_unit = Unit_Summary; break;
    case 5: pl = data_file_plan(p); break;
    case 6: pl = reflection_file_plan(n, p); break;
    case 11: pl = profile_file_plan(ph, p); break;
    case 12: pl = {12, Access::Existing_Old, {p.code + p.S + ".bac", p.dcode + ".bac"}, Failure::Background}; break;
    // The background or difference file the run writes (Ppl 2 to 4): beside the job, else beside
    // the data file.
    case -12:
      pl = {12, Access::Any, {p.code + p.S + ".bac", p.dcode + ".bac"}, Failure::Background_Create};
      break;
    case 13: pl = {13, Access::Old, {std::string(run().Irf_File_Name(n).trimmed())}, Failure::Resolution}; break;
    default: pl = simple_plan(nopf, n, p); break;
  }
  return pl;
}

// Whether the kind's names depend on the pattern number (S depends on it only while the flag
// is set) and on the phase number.
bool uses_pattern(int32_t nopf, int32_t n) {
  const bool suffixed = run().Suffix_Flag;
  switch (nopf) {
    case -12: case 5: case 6: case 12: case 13: return true;
    case 7: case 8: case 10: case 11: case 19: case 21: case 24: return suffixed;
    case 22: return suffixed && n > 1;
    default: return false;
  }
}
bool uses_phase(int32_t nopf, int32_t ph) {
  switch (nopf) {
    case 6: case 10: case 15: case 18: case 19: case 22: case 24: return true;
    case 11: return ph <= -2;
    default: return false;
  }
}

// Why the last file that stands under its name could not be opened (a folder, a file that
// cannot be read), for the message of a data file none of whose names opened.
std::string& unreadable_file_reason() { return run().Unreadable_File_Reason; }

// The reason of a failed open, said of a symbolic link to nothing as what it is.
std::string dangling_link_reason(const std::string& name, const std::string& reason) {
  std::error_code ec;
  if (!std::filesystem::is_symlink(name, ec) || std::filesystem::exists(name, ec)) return reason;
  return "it is a symbolic link to " + std::filesystem::read_symlink(name, ec).string() + ", which does not stand";
}

bool open_on(int32_t unit, const std::string& name, Access access) {
  Run_State& r = run();
  r.Run_File_Name = name;
  r.Run_File_Unit = unit;
  r.Run_File_Reason.clear();
  r.Run_File_Cause.clear();
  r.Run_File_Absent = false;
  if (access == Access::Existing_Old && !fio::file_exists(name)) return false;
  if (name.empty()) return false;
  // The control file is read more than once and replaced by its new version: a FIFO would
  // give its lines once and then leave the run waiting for another writer.
  if (unit == Unit_Control && !fio::file_exists(name) && fio::is_text_source(name)) return false;
  const fio::Status st = front().Units.open(unit, name, open_mode(access));
  if (!st.ok()) {
    note_open_failure(st);
    front().Units.close(unit);
    std::error_code ec;
    if (std::filesystem::exists(name, ec) && unreadable_file_reason().empty()) unreadable_file_reason() = st.message;
  }
  return st.ok();
}

std::string unit_text(int32_t unit) { return fio::line("(i2)", unit); }

// The reason of the failed open that the message of a plan of names gives, in parentheses
// after it; nothing when no open was tried (a name looked for only where it stands).
std::string cause_text() {
  const std::string& cause = run().Run_File_Cause;
  return cause.empty() ? std::string() : " (" + cause + ")";
}

void report_failure(const Plan& pl, const NameParts& p, int32_t n) {
  const std::string U2 = unit_text(pl.unit);
  switch (pl.failure) {
    case Failure::Open_Error: Open_File_Error(run().Run_File_Unit); break;
    case Failure::Data_File: {
      // The system's reason follows: a name that stands but cannot be read says why, else
      // the first name tried is missing.
      const std::string reason = !unreadable_file_reason().empty() ? unreadable_file_reason() : run().Run_File_Reason;
      const std::string text = " ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=" +
                               (p.dcode.empty() ? std::string(" ") : p.dcode) + " Unit:" + U2;
      fail(p.dcode.empty() || reason.empty() ? text : text + " (" + reason + ")");
      break;
    }
    case Failure::Reflection_File:
      run().Run_File_Name = p.code + p.ph + ".hkl" + "," + "hkl" + p.ph + ".hkl" + "," + p.dcode + p.S + ".int";
      fail(" => Error opening a (hkl)-file: " + std::string(run().Run_File_Name.trimmed()) + " Unit:" + U2 +
           cause_text());
      break;
    case Failure::Background:
      fail(" => Error opening a BAC-file: " + p.code + p.S + ".bac   - or - " + p.dcode + ".bac" + cause_text());
      break;
    case Failure::Background_Create:
      fail(" => Error opening a BAC-file: " + p.dcode + ".bac" + cause_text());
      break;
    case Failure::Resolution:
      fail("Error opening Instrumental Resolution File: " + std::string(run().Irf_File_Name(n).trimmed()) +
           cause_text());
      break;
  }
}

// Kind 5: the extension tried is stored before each try, so the data reader finds the one
// that opened; ".dat" only when no extension was set. When none opens, the reason of the
// message (Run_File_Reason) is that of the first try: the file with the extension it was
// named with or, named without one, with ".dat".
bool try_data_file(const Plan& pl, int32_t n) {
  fio::PathText& ext = front().Data_File_Ext(n);
  const std::vector<std::string> exts = data_file_extensions(n);
  unreadable_file_reason().clear();
  std::string first_reason;
  for (const std::string& e : exts) {
    ext = e;
    if (open_on(pl.unit, pl.names[0] + e, pl.access)) return true;
    if (first_reason.empty()) first_reason = dangling_link_reason(pl.names[0] + e, run().Run_File_Reason);
  }
  run().Run_File_Reason = first_reason;
  return false;
}

// Kind 6: the flag tells kind 10 whether the reflections came from a fallback name. When no
// name opens, the cause left for the message is that of the first name that stood but did not
// open, else that of the first name tried (none when no open was tried).
bool try_names(const Plan& pl, int32_t nopf) {
  if (nopf == 6) run().Hkl_Out_Flag = false;
  std::string first_cause, standing_cause;
  for (std::size_t i = 0; i < pl.names.size(); ++i) {
    if (nopf == 6 && i > 0) run().Hkl_Out_Flag = true;
    if (open_on(pl.unit, pl.names[i], pl.access)) return true;
    if (i == 0) first_cause = run().Run_File_Cause;
    if (standing_cause.empty() && !run().Run_File_Absent) standing_cause = run().Run_File_Cause;
  }
  run().Run_File_Cause = standing_cause.empty() ? first_cause : standing_cause;
  return false;
}

// Kind 2: the listing, then the summary; the summary is not tried when the listing failed.
bool try_listing_pair(const Plan& pl) {
  if (!open_on(pl.unit, pl.names[0], pl.access)) return false;
  return open_on(pl.second_unit, pl.names[1], pl.access);
}

bool numbers_in_range(int32_t nopf, int32_t n, int32_t ph) {
  if (uses_pattern(nopf, n) && (n < 1 || n > NPATT)) {
    fail(" => Illegal pattern number " + std::to_string(n) + " for nopf:" + std::to_string(nopf));
    return false;
  }
  const int32_t phase = (nopf == 11) ? -ph : ph;
  if (uses_phase(nopf, ph) && (phase < 1 || phase > NPHT)) {
    fail(" => Illegal phase number " + std::to_string(ph) + " for nopf:" + std::to_string(nopf));
    return false;
  }
  return true;
}

NameParts name_parts(int32_t n, int32_t ph) {
  Run_State& r = run();
  std::string suffix;
  if (r.Suffix_Flag) suffix.append("_").append(std::to_string(n));
  r.Pattern_Suffix = suffix;
  NameParts p;
  p.code = std::string(front().File_Code(0).trimmed());
  if (n >= 1 && n <= NPATT) p.dcode = std::string(front().File_Code(n).trimmed());
  p.S = std::string(r.Pattern_Suffix.trimmed());
  p.ph = std::to_string(ph);
  return p;
}

}  // namespace

fio::Unit* run_unit(int32_t unit) { return front().Units.find(unit); }

void listing_line(std::string_view line) {
  if (fio::Unit* u = run_unit(Unit_Listing)) u->out() << line << '\n';
}

void close_run_units() {
  static constexpr int32_t units[] = {1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18,
                                      19, 21, 22, 23, 24, 25, 26, 29, 31, 32};
  front().Units.close_run_units();
  for (int32_t u : units) front().Units.close(u);
}

void note_open_failure(const fio::Status& st) {
  // Every failed open says why, an absent file too ("No such file or directory"); a name that
  // stands says it of the file, as the open itself found it.
  Run_State& r = run();
  const std::string name(r.Run_File_Name.trimmed());
  r.Run_File_Reason = fio::failure_reason(st);
  const std::string& reason = r.Run_File_Reason;
  r.Run_File_Absent = st.code == ENOENT || st.code == ENOTDIR;
  if (r.Run_File_Absent) r.Run_File_Cause = reason;
  else if (reason.starts_with("is ")) r.Run_File_Cause = name + " " + reason;
  else if (st.code == EISDIR) r.Run_File_Cause = name + " is a folder";
  else if (st.code > 0 && reason == std::strerror(st.code)) r.Run_File_Cause = name + " cannot be opened: " + reason;
  else r.Run_File_Cause = reason;  // the run's own refusal ("it would replace the input file ...")
}

void Open_File_Error(int32_t unit) {
  // A name that stands but cannot be opened says what it is (a folder, a device) or the
  // system's reason; so does a file that cannot be created ("Too many open files",
  // "Permission denied"). The reason is the failed open's own: looked up again, the file may
  // open (descriptors freed since). A name refused before any open (a folder where a file
  // must exist) is said of what stands there.
  const std::string name(run().Run_File_Name.trimmed());
  std::string cause = run().Run_File_Cause;
  if (cause.empty()) cause = fio::unreadable_cause(name);
  if (cause.empty() && !fio::file_exists(name) && fio::is_text_source(name)) cause = name + " is not a regular file";
  if (cause.empty()) cause = run().Run_File_Reason;
  fail(" => Error opening file: " + name + " Unit:" + unit_text(unit) + (cause.empty() ? "" : " (" + cause + ")"));
}

void note_control_file(const std::string& name) {
  Run_State& r = run();
  std::string bytes;
  if (!fio::read_file(name, bytes).ok()) {
    r.Control_File_Size = -1;
    return;
  }
  r.Control_File_Size = int64_t(bytes.size());
  r.Control_File_Hash = std::hash<std::string>{}(bytes);
}

bool control_file_changed(const std::string& name) {
  const Run_State& r = run();
  if (r.Control_File_Size < 0) return false;
  std::string bytes;
  if (!fio::read_file(name, bytes).ok()) return true;
  return int64_t(bytes.size()) != r.Control_File_Size || std::hash<std::string>{}(bytes) != r.Control_File_Hash;
}

void Open_Run_File(int32_t nopf, int32_t n, int32_t ph) {
  if (nopf == Kind_Suffix) {
    run().Suffix_Flag = true;
    return;
  }
  if (!is_legal_kind(nopf)) {
    fail(" => Illegal option nopf:" + std::to_string(nopf));
    return;
  }
  if (!numbers_in_range(nopf, n, ph)) return;
  const NameParts p = name_parts(n, ph);
  const Plan pl = make_plan(nopf, n, ph, p);
  bool opened = false;
  if (nopf == 5) opened = try_data_file(pl, n);
  else if (nopf == 2) opened = try_listing_pair(pl);
  else opened = try_names(pl, nopf);
  if (!opened) report_failure(pl, p, n);
}

std::vector<std::string> data_file_extensions(int32_t n) {
  static const char* const others[] = {".uxd", ".acq", ".csv", ".udf", ".jcp", ".xrdml"};
  const fio::PathText& ext = front().Data_File_Ext(n);
  std::vector<std::string> exts{ext.blank() ? std::string(".dat") : ext.trim()};
  for (const char* e : others) exts.push_back(e);
  return exts;
}

}  // namespace kv
