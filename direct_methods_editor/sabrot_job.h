// The direct-methods editor's one job: crystal data, the 38 control parameters of the
// outside direct-methods program (each held as a value and a default, so that its job file
// carries only what the user changed), known model atoms and fixed phases; the job file
// (.cdr) writer and reader; the settings file and the start-up location.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "runtime/fstr.h"
#include "runtime/path_text.h"

namespace sabrot {

// ---- the control parameters ----------------------------------------------------------------

// How a parameter is held and read: an integer, a real, or the random seed (a real read and
// written as a whole number).
enum class Param_Kind : uint8_t { Integer, Real, Seed };

// One parameter: its key, kind, reset default, the field its value is written in (an
// integer of `width` digits, or a real of 8 characters with `decimals` decimals), and the
// dialog page and field that edit it.
struct Control_Row {
  std::string_view key;
  Param_Kind kind;
  float reset_default;
  int32_t width;
  int32_t decimals;
  int32_t page;
  int32_t field;
};

inline constexpr int32_t control_count = 38;

// The parameters in the order of the table, which is also the order the writer uses.
enum Control : int32_t {
  IPOW, IHKL, FACDF, ISK, IBO, BO, IFFORM, NSHELL, ELIM, DSDM, ERATIO, CCTLV, NSET,
  BINIT, DSFOU, ETRUNC, GRID, NITER, NMAP, RVMIN, IRVOUT, NEGPKS, ROTLV, IRODM, ROCUTL,
  ROCUTH, EXFAC, PEQ, IPICUP, IDIST, IANG, ICONN, IFIRST, ILAST, SEPMIN, SEPMAX, KARLE,
  DSMSK
};

extern const std::array<Control_Row, control_count> control_rows;

// A parameter's value and default: integers in `ivalue`/`idefault`, reals (the seed too) in
// `value`/`deflt`.
struct Control_Value {
  int32_t ivalue = 0, idefault = 0;
  float value = 0, deflt = 0;
};

// ---- the record ----------------------------------------------------------------------------

struct Content_Entry {
  fio::FStr<2> element_symbol;
  int32_t atomic_number = 0;
  int32_t atom_count = 0;  // atoms of the element in the unit cell
};

struct Model_Atom {
  int32_t atom_type = 0;
  float x = 0, y = 0, z = 0;  // fractional
  float multiplicity = 0;
};

struct Fixed_Phase {
  int32_t h = 0, k = 0, l = 0;
  float f_value = 0;
  float phase = 0;  // degrees
};

inline constexpr int32_t max_content = 7;
inline constexpr int32_t max_model_atoms = 100;
inline constexpr int32_t max_fixed_phases = 100;

struct Direct_Methods_Job {
  fio::FStr<80> title;
  fio::PathText job_code;             // the job file's name without directory and extension
  fio::PathText working_directory;   // ends with the separator
  std::array<float, 6> cell{};        // a, b, c (A), alpha, beta, gamma (degrees)
  int32_t lattice_number = 1;         // 1 P, 2 A, 3 B, 4 C, 5 F, 6 I, 7 R; negative: centric
  fio::FStr<30> space_group_symbol;
  murv::Space_Group space_group;
  fio::FStr<2048> symmetry_text;      // operators, lines separated by CR LF
  std::array<Content_Entry, max_content> content{};
  int32_t content_count = 0;
  int32_t non_hydrogen_atoms = 0;
  float scale_factor = 1.0f;          // used while ISK is 0; not in the job file
  std::array<Control_Value, control_count> control{};
  std::array<Model_Atom, max_model_atoms> model_atoms{};
  int32_t model_count = 0;
  std::array<Fixed_Phase, max_fixed_phases> fixed_phases{};
  int32_t fixed_count = 0;
  int32_t read_failed = 0;            // 1 after a rejected file or page, and on Exit

  int32_t& ival(Control c) { return control[c].ivalue; }
  float& rval(Control c) { return control[c].value; }
  int32_t ival(Control c) const { return control[c].ivalue; }
  float rval(Control c) const { return control[c].value; }
};

// The start-up location and settings.
struct Settings {
  std::string suite_directory;      // KORVALIN with its separator, kept whole; empty when unset
  fio::PathText last_directory;      // ends with the separator when not blank
  fio::FStr<80> console_prefix;     // always "cmd /t:0e /c"
  void reset() { *this = Settings{}; }
};

// The program-wide state of the editor's job.
struct Sabrot_State {
  Direct_Methods_Job job;
  Settings settings;
  void reset();
};
Sabrot_State& sabrot_state();
inline Direct_Methods_Job& dm_job() { return sabrot_state().job; }

// A new, empty job: texts, cell, lattice 1, no contents, every parameter (value and default)
// at its reset default, scale factor 1. The job code, directories, the non-hydrogen count
// and the model and phase lists are kept.
void Reset_Direct_Methods_Job();
// The data-type presets: ELIM, ERATIO, NITER, EXFAC and NSET, value and default alike.
void Set_Single_Crystal_Defaults();
void Set_Powder_Defaults();

// The default of ILAST: the nearest integer to EXFAC x non_hydrogen_atoms in single
// precision, halves away from zero.
int32_t Effective_Ilast_Default(const Direct_Methods_Job& job);

// ---- the job file --------------------------------------------------------------------------

// Writes the job to name + ".cdr" (or job_code + ".cdr") in the current directory. A file
// that cannot be written is reported in an error box naming it; an older file of that name
// is kept.
void Write_Cdr_File(std::optional<std::string_view> name = std::nullopt);
// The job file as the writer lays it out, lines ended by '\n'.
std::string Cdr_File_Text(const Direct_Methods_Job& job);
// The control line: "&CONTROL" and the items that differ from their defaults.
std::string Control_Line(const Direct_Methods_Job& job);

// The numbers at the start of a text as the library reads them (the count stops at the
// first word that is not a number), at most 64 of them: a longer run counts 65.
struct Numbers {
  std::array<float, 64> value{};
  std::array<int32_t, 64> whole{};
  int32_t count = 0;
};
Numbers numbers_of(std::string_view text);

// Reads job_code + ".cdr" from the current directory into the job (the caller has reset it).
// A problem shows its message in an error box, sets read_failed to 1 and ends the reading.
void Read_Cdr_File();

// ---- settings and start-up -----------------------------------------------------------------

// The settings file's path for the detected system.
std::string Settings_File_Path();
void Read_Direct_Methods_Settings();
// The job named by the first argument (args excludes the program's own name).
void Read_Command_Line_Job(std::span<const std::string> args);
void Write_Direct_Methods_Settings();

}  // namespace sabrot
