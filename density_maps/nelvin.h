// nelvin, the windowed companion of orvast: it keeps a Fourier job, writes it as orvast's
// control file, starts orvast and loads the map it writes. This header holds the program-wide
// state and the job with its control-file writer and reader; they need no window, so the
// tests drive them directly. What the program asks of the user (file choosers, message boxes)
// goes through Nelvin_Ui, which the window implements and the tests script.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "murvlib/murv_atoms.h"
#include "runtime/fstr.h"
#include "runtime/line_reader.h"

namespace nelvin {

using Name150 = fio::FStr<150>;

inline constexpr int32_t max_job_atoms = 800;

// Marks are integers: 0 false, -1 true; only the low bit is tested.
inline constexpr int32_t mark_true = -1;
inline bool is_set(int32_t mark) { return (mark & 1) != 0; }

// The kind of the current file.
namespace file_kind {
inline constexpr int32_t control = 0, binary_map = 1, ascii_map = 2, map_grid = 3;
}

// The program-wide state.
struct Fourier_Gui_State {
  fio::FStr<4> system_word{"UNIX"};
  char separator = '/';
  Name150 suite_directory;    // KORVALIN
  Name150 working_directory;
  Name150 code;               // the current file's name without its extension
  Name150 input_file;         // the control file (with extension, without directory)
  Name150 listing_file;       // the listing last shown
  Name150 bin_file;           // the binary map
  Name150 asc_file;           // an ASCII section or MAP-format grid
  int32_t kind = file_kind::control;
  int32_t err = 0, cancel = 0, modified = 0;
};

// The Fourier job: what the edit pages show and what goes into the control file.
struct Fourier_Job {
  fio::FStr<80> title{"****---- Nelvin Program ----****"};
  std::array<float, 3> cell_lengths{};
  std::array<float, 3> cell_angles{};
  fio::FStr<20> spg_symbol;
  Name150 atoms_file;
  murv::Atom_Site_List atoms;
  int32_t synthesis = 0;  // 1 Fobs .. 7 user; 0: no Fourier line
  std::array<int32_t, 3> grid{};
  float f000 = 0.0f, scale = 1.0f;
  float smin = 0.0f, smax = 0.0f, sigma_cut = 0.0f;
  Name150 reflection_file;
  std::array<int32_t, 9> columns{};  // h, k, l, Fo, Fc, sigma, phase, A, B; 0 = absent
  int32_t binary_box = 0;
  int32_t listing_option = 0;         // 1 atoms in the cell, 2 distances and angles, 3 both
  std::array<float, 3> distances{};   // minimum, maximum, maximum for angles
  int32_t peaks = 0;
};

// What the program asks of its user.
struct Nelvin_Ui {
  virtual ~Nelvin_Ui() = default;
  // A file chooser; flags as the kit's (10 open, 11 save). Empty when not closed with OK.
  virtual std::optional<std::string> select_file(std::string_view filter, std::string_view title,
                                                 int flags, std::string_view start) = 0;
  // An error box titled "Error Message".
  virtual void error_box(std::string_view text) = 0;
};

// The column text of the Form line ("h k l fo fc phase" when no column is set).
std::string Fourier_Form_Text(const Fourier_Job& job);
// The whole control file the job writes, line by line, each ended by a newline.
std::string Fourier_Input_Text(const Fourier_Job& job);

// Asks for the control file's name and writes the job to it (in the working directory when
// the name is relative). Cancel: cancel mark, nothing written. The modified mark is cleared
// only by a successful write.
void Write_Fourier_Input(Fourier_Gui_State& gs, Fourier_Job& job, Nelvin_Ui& ui);
// Writes the job to path; false (after "Cannot open the input file") when it cannot be
// written, the old file then left as it was.
bool Write_Fourier_Input_File(Fourier_Gui_State& gs, const Fourier_Job& job, const std::string& path,
                              Nelvin_Ui& ui);

// Reads a control file into the job; a malformed instruction sets the error mark and ends the
// reading, keeping the atoms read so far.
void Read_Fourier_Input(Fourier_Gui_State& gs, Fourier_Job& job, fio::LineReader& in, Nelvin_Ui& ui);

}  // namespace nelvin
