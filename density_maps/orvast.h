// orvast, the console Fourier-map program: one run reads a Fourier control file, a reflection
// file and optionally an atom file, computes a density map on a grid over the unit cell by a
// three-dimensional FFT (observed, calculated and difference syntheses, Pattersons, maps from
// given A and B) or reads a density from a maximum-entropy file, searches its peaks, and
// writes a listing, a peaks file, the binary map file and exports for 3-D viewers.
//
// The whole state of a run is one Orvast_State, made by Fourier_Console_Main and handed by
// reference to every step and helper. Every step clears the error flag on entry and sets it to
// -1 on failure; the driver stops the chain of steps at the first failure and always ends with
// the closing block of the listing.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "murvlib/murv_atoms.h"
#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_reflections_utilities.h"
#include "runtime/array.h"
#include "runtime/files.h"
#include "runtime/fstr.h"
#include "runtime/path_text.h"
#include "runtime/line_reader.h"

namespace orvast {


inline constexpr int32_t max_atoms = 800;
inline constexpr int32_t max_reflections = 100000;
// The largest fractional coordinate of an atom: the image search of the distance listing
// steps through lattice translations that are 32-bit integers, about four times the
// coordinates apart, which would overflow beyond it.
inline constexpr float max_fraction = 1.0e8f;
// The neighbour tables of the distance listing may take at most 2 GiB.
inline constexpr double max_table_bytes = 2.0 * 1024.0 * 1024.0 * 1024.0;
inline constexpr std::size_t title_width = 80;

// Synthesis_Type values.
namespace synthesis {
inline constexpr int32_t fobs = 1, fcal = 2, diff = 3, patt_fobs = 4, patt_fcal = 5, given_ab = 6;
}

// Column_Pos entries (0-based positions of the nine columns).
namespace column {
inline constexpr std::size_t h = 0, k = 1, l = 2, fobs = 3, fcal = 4, sigma = 5, phase = 6, a = 7, b = 8;
}

// List_Mode and Files_Mode bits.
inline constexpr int32_t list_atoms = 1, list_distances = 2;
inline constexpr int32_t files_reflections = 1, files_atoms = 2;

// Which instructions were given (each completed instruction sets its flag).
struct GivenFlags {
  bool title = false, cell = false, spgr = false, grid = false, atoms = false, synthesis = false,
       transformation = false, reflection_limits = false, scan = false, bin = false, form = false;
};

// The parsed control file with its defaults, completed by the input checks.
struct Fourier_Instructions {
  fio::FStr<80> Title;
  murv::Crystal_Cell Cell;
  fio::FStr<20> Spg_Symbol;
  murv::Space_Group SpG;
  murv::Atom_Site_List Atoms;
  int32_t Synthesis_Type = synthesis::fobs;
  bool Msf_Mode = false, Sf_List = false, Mem_Density = false;
  fio::PathText Mem_File;
  float F000 = 0.0f, Scale = 1.0f;
  fio::Mat3f Transf_Matrix{};
  float Smin = 0.0f, Smax = 0.0f, Sigma_Cut = 0.0f;
  bool smin_given = false, smax_given = false;
  std::array<int32_t, 3> grid_given{};  // sizes of a grid instruction
  std::array<int32_t, 9> Column_Pos{};
  int32_t Npeaks = 0;
  int32_t List_Mode = 0;
  float Dmin = 1.0f, Dmax = 2.5f, Dangl = 0.0f;
  // The file names are kept whole, folders and all.
  fio::PathText Input_File, Output_File, Peaks_File, Bin_File, Hkl_File, Atm_File;
  int32_t Files_Mode = 0;
  GivenFlags given;
  int32_t atoms_from_lines = 0;  // atoms appended by atom instructions
};

// The density grid and its statistics.
struct Rho_Grid {
  fio::Array<float, 3> Rho;  // (1..Nx, 1..Ny, 1..Nz)
  int32_t Nx = 0, Ny = 0, Nz = 0;
  float Xmin = 0.0f, Xmax = 0.0f, Ymin = 0.0f, Ymax = 0.0f, Zmin = 0.0f, Zmax = 0.0f;
  float Dx = 0.0f, Dy = 0.0f, Dz = 0.0f;
  int32_t Nref_Used = 0;
  float Rho_Max = 0.0f, Rho_Min = 0.0f, Rho_Average = 0.0f, Rho_Sigma = 0.0f;
};

// The reflection list and its index limits.
struct ReflectionSet {
  std::vector<murv::Hkl_Reflection> list;  // at most max_reflections; weight in aux1, coefficient in aux2, aux3
  int32_t Hmin = 0, Hmax = 0, Kmin = 0, Kmax = 0, Lmin = 0, Lmax = 0;
  float data_smin = 0.0f, data_smax = 0.0f;
};

// An input file read line by line, with its name for messages.
struct InputUnit {
  fio::LineReader reader;
  std::string name;
  bool open = false;
  bool read_failed = false;  // the lines held end where a read of the file failed
  void close() {
    reader = fio::LineReader();
    open = false;
    read_failed = false;
  }
};

// A line of the control file as read (its line end dropped) and its number, with the
// instruction it holds: raw left-justified and trimmed (cut to 80 characters, but for a line
// that names a file, which is kept whole), low its lower-case copy. A blank line or a comment
// holds none (raw is empty); a row of a matrix is read from text.
struct Control_Line {
  std::string text;
  std::string raw;
  std::string low;
  int32_t number = 0;
};

// The control file, read once: its lines, and the files its instruction lines up to the end
// instruction name to be read (file fou, file atom, the density of four fobs mem), a line
// after a wrong one as well: with the control file itself, the inputs that neither the listing
// nor any other output of the run may replace, known before the listing is made.
struct ControlUnit : InputUnit {
  std::vector<Control_Line> lines;
  std::vector<std::string> named_files;
  void close() {
    InputUnit::close();
    lines.clear();
    named_files.clear();
  }
};

// The lines of a control file into the unit: all of them, or those before a read error
// (which read_failed then tells apart from the end of the file), read as read_control_lines
// does.
void Load_Control_Lines(ControlUnit& unit, std::istream& in, const std::string& name);
// The unit's lines and the files they name, read once from its reader (which is left empty).
void read_control_lines(ControlUnit& unit);

struct Orvast_State {
  int32_t err = 0;  // 0 while all is well, -1 after a failure
  fio::FStr<32> version;
  fio::FStr<5> release{"04.06"};
  fio::PathText code;  // the control file's name without its extension
  float cpu_start = 0.0f, cpu_end = 0.0f;
  Fourier_Instructions ins;
  ReflectionSet refl;
  Rho_Grid grid;
  fio::Array<float, 2> Peaks;  // (1..5, 1..Npeaks): x, y, z, site occupancy factor, density
  int32_t peaks_found = 0;
  fio::FStr<80> Display_Title;
  ControlUnit control;
  InputUnit hkl, atm;
  fio::AtomicFile listing;
  bool listing_open = false;
  std::ostream* con = nullptr;  // the console
  std::istream* in = nullptr;   // the console's input
  void reset();
};

// ==== Driver (program entry, command line, banner, closing block) ==========================

// The whole run; args are the arguments after the program's name. Returns the exit status:
// 0 when the run finished OK, 1 otherwise.
int32_t Fourier_Console_Main(std::span<const std::string> args, std::ostream& con, std::istream& in);
void Init_Fourier_Variables(Orvast_State& s);
void Read_Fourier_Command_Line(Orvast_State& s, std::span<const std::string> args);
void Open_Fourier_Files(Orvast_State& s);
void Write_Fourier_Banner(const Orvast_State& s, std::ostream* dest = nullptr);
void End_Fourier_Program(const Orvast_State& s, std::ostream* dest = nullptr);
void Free_Fourier_Arrays(Orvast_State& s);
void Close_Fourier_Units(Orvast_State& s);

// ==== Steps ================================================================================

void Read_Fourier_Instructions(Orvast_State& s);
void Check_Fourier_Input(Orvast_State& s);
// The atom file's lines from the stream into the atom list, as Check_Fourier_Input reads the
// file of s.atm: false after an error, a read error of the stream ("Reading the Atom File...")
// told apart from its end.
bool read_atom_lines(Orvast_State& s, std::istream& in);
void Fourier_FFT_Map(Orvast_State& s);
void Read_MEM_Density(Orvast_State& s);
void Write_Fourier_Peaks(Orvast_State& s);
void List_Fourier_Peaks(const Orvast_State& s, std::ostream* dest = nullptr);
void Write_Fourier_Listing(Orvast_State& s, std::ostream* dest = nullptr);
void Write_Map_Statistics(const Orvast_State& s, std::ostream* dest = nullptr);
void Write_Fourier_Bin(Orvast_State& s);
// Before the map is computed: the file names the binary map's header must hold fit it.
void Check_Fourier_Bin_Names(Orvast_State& s);

// ==== Helpers shared by the steps ===========================================================

// Where a step's messages go: the listing once it is open, else the console.
std::ostream& message_unit(Orvast_State& s);
// " => Message Error: " + text on the message unit; the error flag is set.
void fail(Orvast_State& s, std::string_view text);
// An error on line `line` of file `file`: the message, a line naming the file (unless the
// message names it) and the line pointer " => Please check your input file at line: ...".
void fail_at_line(Orvast_State& s, std::string_view text, const std::string& file, int32_t line);
// An error about a missing file: the message and a line naming the file (unless the message
// names it).
void fail_missing(Orvast_State& s, std::string_view text, const std::string& file);
// A further line of an error's report (an information line, the line pointer), on the units
// the error went to.
void error_info(Orvast_State& s, std::string_view text);
void error_at_line(Orvast_State& s, int32_t line);
void notice(Orvast_State& s, std::string_view text);

// The synthesis name of a type (15 characters).
std::string_view synthesis_name(int32_t type);
// The combined list of atoms and peaks of the listing and the binary map file.
void combined_peak_list(const Orvast_State& s, murv::Atom_Site_List& result);
// Whether a file exists (a regular file or anything else that can be opened).
bool file_exists(const std::string& name);

// The numbers of a text as GETNUM reads them: the values, their integer parts, and how many
// (at most 15; more set the string utilities' error).
struct Numbers {
  static constexpr std::size_t capacity = 15;
  std::array<float, capacity> v{};
  std::array<int32_t, capacity> iv{};
  int32_t n = 0;
};
Numbers numbers_of(std::string_view text);
// Whether the numbers read are finite and within +-bound; else the error (" file, line N:
// why") is written and the error flag set.
bool sane_numbers(Orvast_State& s, const Numbers& n, std::string_view what, float bound, const std::string& file,
                  int32_t line);
// The numbers of a line, with the same check; a word "NaN" or "Inf" (which the number reader
// would take as the end of the numbers) is refused as not finite.
Numbers sane_numbers_of(Orvast_State& s, std::string_view text, std::string_view what, float bound,
                        const std::string& file, int32_t line);
// Whether the coordinates (the first three numbers) of an atom line are within
// +-max_fraction; else the error (" file, line N: the x of the atom (v) is beyond +-1e+08").
bool sane_coordinates(Orvast_State& s, const Numbers& n, const std::string& file, int32_t line);

}  // namespace orvast
