// Numor data: the raw run files ("numors") of the institute's diffractometers. The module
// holds the numor records and their lists, the letter blocks numor files are made of, the
// data, temporary and instrument directories with the search of a numor's file in the data
// tree (decompressing ".Z" numors), the powder and single-crystal numor readers by
// instrument, detector frame images, the numor listings, the summing and merging of powder
// numors into one pattern, the detector calibration files, and the current instrument with
// its orientation: the instrument definition file read, written, updated or defaulted.
// Every failure goes through the module's error state (numor_error): a routine clears it on
// entry and sets it with one message when it fails; the caller tests the flag.
#pragma once

#include <array>
#include <cstdint>
#include <iostream>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "murvlib/murv_pattern_files.h"
#include "runtime/path_text.h"
#include "runtime/runtime.h"
#include "runtime/state_registry.h"

namespace murv {

// ==== Numor records ====================================================================

// One powder numor. counts(pixel, frame) and frame_values(row, frame) are column-major; code
// that walks frame_values takes its extents from the array, not from n_angles.
struct Powder_Numor {
  int32_t numor = 0;
  int32_t principal_angle = 0;
  int32_t angle_calc_type = 0;
  fio::FStr<32> header;
  fio::FStr<12> instrument;
  fio::FStr<32> title;
  fio::FStr<8> scan_type;
  std::array<float, 5> angles{};      // phi, chi, omega, gamma, psi
  std::array<float, 3> scan{};        // start, step, width
  float monitor = 0.0f;
  float counting_time = 0.0f;         // seconds
  float wavelength = 0.0f;            // angstrom
  std::array<float, 5> conditions{};  // set point, regulation, sample temperature, voltmeter, field
  int32_t n_pixels = 0;
  int32_t n_frames = 0;
  int32_t n_angles = 0;
  std::array<int32_t, 11> descriptors{};
  fio::Array<float, 2> frame_values;
  fio::Array<float, 2> counts;
};

// One single-crystal numor (read by the module's second half).
struct SXTAL_Numor {
  fio::PathText file_name;
  int32_t numor = 0;
  int32_t principal_angle = 0;
  int32_t angle_calc_type = 0;
  fio::FStr<32> header;
  fio::FStr<12> instrument;
  fio::FStr<32> title;
  fio::FStr<8> scan_type;
  std::array<float, 3> hkl_min{};
  std::array<float, 3> hkl_max{};
  std::array<float, 5> angles{};
  fio::Mat3f ub{};
  std::array<float, 3> hkl_step{};
  std::array<float, 3> scan{};
  float preset = 0.0f;
  float wavelength = 0.0f;
  float real_value_30 = 0.0f;
  float coupling_factor = 0.0f;
  std::array<float, 5> conditions{};
  int32_t n_pixels = 0;
  int32_t n_frames = 0;
  int32_t n_angles = 0;
  std::array<int32_t, 11> descriptors{};
  int32_t n_header_lines = 0;
  int32_t n_frame_lines = 0;
  fio::Array<int32_t, 1> selected_frames;
  fio::Array<float, 2> frame_values;
  fio::Array<float, 2> counts;
};

// A named parameter group of a generic numor: N values with their names.
struct Param_Group {
  int32_t n = 0;
  std::vector<fio::FStr<40>> names;
  std::vector<fio::FStr<80>> texts;   // group 1 (experiment header)
  std::vector<float> reals;           // groups 2-5, 7, 8 (F blocks)
  std::vector<int32_t> ints;          // group 9 (counts)
};

// A numor with every header value under the name the file gives it.
struct Generic_Numor {
  int32_t numor = 0;
  fio::FStr<4> instr;
  fio::FStr<10> header_1;
  fio::FStr<20> header_2;
  fio::FStr<80> title;
  std::array<Param_Group, 10> groups;  // groups(0) is group 1
};

// Detector positions, cell efficiencies and cells in use of one powder instrument.
struct Detector_Calibration {
  fio::FStr<12> name;
  int32_t n_detectors = 0;
  int32_t n_cells = 0;
  fio::Array<float, 1> positions;     // n_detectors
  fio::Array<float, 2> efficiency;    // n_cells x n_detectors
  fio::Array<fio::Logical, 2> active;  // n_cells x n_detectors, true for a cell in use
};

// ==== Current instrument and orientation ===============================================

inline constexpr int32_t max_angular_motors = 15;
inline constexpr int32_t max_displacement_motors = 10;
// Largest pixel count along either side of a detector the instrument file may give.
inline constexpr int32_t max_detector_pixels = 4096;

// One diffractometer and its area detector, as the instrument definition file describes it.
// The lower-case accessors give the same fields under the names the single-crystal
// geometry, the writer and the default instruments use.
struct Instrument_Def {
  fio::FStr<80> Info;
  fio::FStr<12> Name;
  fio::FStr<15> Geom;        // "Laue" anywhere in it marks a Laue instrument
  fio::FStr<6> Bl_Frame;
  fio::FStr<4> Dist_Units;
  fio::FStr<4> Angl_Units;
  fio::FStr<30> Det_Type;
  float Dist_Det = 0.0f;     // sample to detector
  float Wave_Min = 0.0f;     // angstrom
  float Wave_Max = 0.0f;
  float Vert_Size = 0.0f;
  float Horiz_Size = 0.0f;
  float Anode_Gap = 0.0f;    // vertical pixel pitch for the geometry routines
  float Cathode_Gap = 0.0f;  // horizontal pixel pitch
  int32_t Vert_Pixels = 0;
  int32_t Horiz_Pixels = 0;
  int32_t Geom_Code = 0;
  int32_t Ipsd = 0;          // detector kind: 1 vertical cylinder, 2 flat, 3 horizontal cylinder
  std::array<float, 3> E1{};  // the columns of the setting matrix
  std::array<float, 3> E2{};
  std::array<float, 3> E3{};
  int32_t Num_Ang = 0;
  std::array<fio::FStr<12>, max_angular_motors> Ang_Names;
  fio::Array<float, 2> Ang_Limits{{fio::Bounds{1, max_angular_motors}, fio::Bounds{1, 2}}};  // (motor, 1 min | 2 max)
  std::array<float, max_angular_motors> Ang_Offsets{};
  int32_t Num_Disp = 0;
  std::array<fio::FStr<12>, max_displacement_motors> Disp_Names;
  fio::Array<float, 2> Disp_Limits{{fio::Bounds{1, max_displacement_motors}, fio::Bounds{1, 2}}};
  std::array<float, max_displacement_motors> Disp_Offsets{};
  std::array<float, 3> Det_Offsets{};
  // Efficiency of each pixel. One storage, (horizontal, vertical) with the horizontal index
  // running fastest, so line r of DET_ALPHAS (vertical pixel r) is one contiguous row. Read
  // and write it through the accessors, which name their index order.
  fio::Array<float, 2> Alphas;

  bool is_laue() const { return fio::index(Geom.view(), "Laue") != 0; }
  // The setting matrix with E1, E2, E3 as its columns, and its replacement.
  fio::Mat3f setting() const;
  void set_setting(const fio::Mat3f& s);

  // Efficiencies: extents and elements in either index order. alphas_cover tells whether
  // the array holds horizontal pixels 1..h and vertical pixels 1..v.
  void allocate_alphas(int32_t horizontal, int32_t vertical, float value);
  int32_t alphas_horizontal() const { return Alphas.allocated() ? Alphas.extent(1) : 0; }
  int32_t alphas_vertical() const { return Alphas.allocated() ? Alphas.extent(2) : 0; }
  bool alphas_cover(int32_t horizontal, int32_t vertical) const {
    return horizontal <= alphas_horizontal() && vertical <= alphas_vertical();
  }
  float& alpha_hv(int32_t horizontal, int32_t vertical) { return Alphas(horizontal, vertical); }
  float alpha_hv(int32_t horizontal, int32_t vertical) const { return Alphas(horizontal, vertical); }
  float& alpha_vh(int32_t vertical, int32_t horizontal) { return Alphas(horizontal, vertical); }
  float alpha_vh(int32_t vertical, int32_t horizontal) const { return Alphas(horizontal, vertical); }

  // The same fields under their second set of names.
  const fio::FStr<80>& info() const { return Info; }
  const fio::FStr<12>& name_inst() const { return Name; }
  const fio::FStr<15>& geom() const { return Geom; }
  const fio::FStr<6>& bl_frame() const { return Bl_Frame; }
  const fio::FStr<4>& dist_units() const { return Dist_Units; }
  const fio::FStr<4>& angl_units() const { return Angl_Units; }
  const fio::FStr<30>& det_type() const { return Det_Type; }
  float dist_samp_detector() const { return Dist_Det; }
  float wave_min() const { return Wave_Min; }
  float wave_max() const { return Wave_Max; }
  float vert() const { return Vert_Size; }
  float horiz() const { return Horiz_Size; }
  float agap() const { return Anode_Gap; }
  float cgap() const { return Cathode_Gap; }
  int32_t np_vert() const { return Vert_Pixels; }
  int32_t np_horiz() const { return Horiz_Pixels; }
  int32_t igeom() const { return Geom_Code; }
  int32_t ipsd() const { return Ipsd; }
  int32_t num_ang() const { return Num_Ang; }
  int32_t num_disp() const { return Num_Disp; }
  const std::array<float, 3>& det_offsets() const { return Det_Offsets; }
  // Motor j (1-based): minimum (k = 1) or maximum (k = 2), offset and name.
  float ang_limits(int32_t j, int32_t k) const { return Ang_Limits(j, k); }
  float ang_offsets(int32_t j) const { return Ang_Offsets[std::size_t(j - 1)]; }
  const fio::FStr<12>& ang_names(int32_t j) const { return Ang_Names[std::size_t(j - 1)]; }
  float disp_limits(int32_t j, int32_t k) const { return Disp_Limits(j, k); }
  float disp_offsets(int32_t j) const { return Disp_Offsets[std::size_t(j - 1)]; }
  const fio::FStr<12>& disp_names(int32_t j) const { return Disp_Names[std::size_t(j - 1)]; }
};

// The orientation in use: the UB matrix (rows by columns, premultiplied by the setting
// matrix conv when one was given), its inverse and the wavelength stored with it. Only
// Set_UB_Matrix writes it.
struct Orientation_Def {
  bool orient_set = false;
  float wave = 0.0f;  // angstrom
  fio::Mat3f ub{};
  fio::Mat3f ub_inv{};
  fio::Mat3f conv{};
};

// ==== Module state =====================================================================

// Kinds of letter blocks, in the order that indexes block_counts and block_pos.
enum Block_Kind : int32_t { Block_R = 1, Block_A, Block_S, Block_F, Block_I, Block_J, Block_V };
inline constexpr int32_t n_block_kinds = 7;

// Lines of a numor as the readers hold them: 80 columns each.
using Numor_Line = fio::FStr<80>;

// Where the frame blocks of one D19 numor file start, and the file it was found in.
struct D19_Frame_Index {
  std::string name;
  std::uintmax_t size = 0;
  int64_t time_stamp = 0;
  int32_t header_lines = 0;
  int32_t frame_lines = 0;
  std::vector<int64_t> frame_offsets;  // byte offset of frame k's first line at k - 1
};

struct Numor_Data_State {
  fio::ModuleError numor_error;
  bool header_only = false;
  // Block census and positions of the last located file; block_pos(kind, occurrence, 1|2)
  // holds the first and last line of each block.
  std::array<int32_t, n_block_kinds> block_counts{};
  fio::Array<int32_t, 3> block_pos;
  // Buffers of the last block read, shared by every block reader.
  std::vector<Numor_Line> block_text;
  int32_t n_text_lines = 0;
  std::vector<float> block_reals;
  int32_t n_block_reals = 0;
  std::vector<int32_t> block_ints;
  int32_t n_block_ints = 0;
  // Parts of the last file name read by the powder dispatcher, and its instrument.
  fio::PathText numor_directory_part;
  fio::PathText numor_name_part;
  fio::FStr<4> numor_instrument;
  // Directories (each ends with the platform's separator once set) and the search state.
  fio::PathText Data_Dir;
  bool Data_Dir_Exists = false;
  fio::PathText Temp_Dir;  // from TEMP, TMP or USERPROFILE: kept whole
  bool Temp_Dir_Exists = false;
  fio::PathText Instrm_Dir;
  bool Instrm_Dir_Exists = false;
  fio::PathText Geometry_Dir;
  bool Geometry_Dir_Exists = false;
  fio::FStr<512> Uncompress_Cmd;
  int32_t Search_Year = 0;
  int32_t Search_Cycle = 0;
  // Calibration files.
  bool calibration_loaded = false;
  fio::FStr<160> calibration_title;
  // The current instrument and orientation; instrument_set once a file was read to its end
  // or a default instrument set.
  // Frame index of the D19 numor files read: where each frame block starts, found once per
  // file and kept while its size and time stamp stay the same.
  std::vector<D19_Frame_Index> d19_index;
  Instrument_Def current_instrument;
  Orientation_Def current_orient;
  bool instrument_set = false;
  void reset() { *this = Numor_Data_State{}; }
};
inline Numor_Data_State numor_data_state;
inline const fio::Registered_State numor_data_state_registration{"numor_data_state", fio::State_Scope::Library, [] { numor_data_state.reset(); }};
inline fio::ModuleError& numor_error = numor_data_state.numor_error;
inline Instrument_Def& Current_Instrument = numor_data_state.current_instrument;
inline Orientation_Def& Current_Orient = numor_data_state.current_orient;
inline bool& Instrument_Set = numor_data_state.instrument_set;
inline bool& instrument_set = numor_data_state.instrument_set;
// The orientation under the names the instrument reader gives it.
inline fio::Mat3f& Current_UB = numor_data_state.current_orient.ub;
inline fio::Mat3f& Current_UB_Inv = numor_data_state.current_orient.ub_inv;
inline float& Current_Wave = numor_data_state.current_orient.wave;

// The separator of directory levels on this platform.
char numor_path_separator();

// ==== Records and lists ================================================================

void Init_Powder_Numor(Powder_Numor& num, std::optional<int32_t> n_angles = std::nullopt,
                       std::optional<int32_t> n_pixels = std::nullopt,
                       std::optional<int32_t> n_frames = std::nullopt);
void Init_SXTAL_Numor(SXTAL_Numor& num, std::optional<int32_t> n_angles = std::nullopt,
                      std::optional<int32_t> n_pixels = std::nullopt,
                      std::optional<int32_t> n_frames = std::nullopt);
void Init_Err_Numor();
// Lists numbered from 1 (element 0 unused is avoided: list[i - 1] is record i). Note the
// argument order (n_pixels before n_angles), unlike the initialisers.
void Allocate_Powder_Numors(int32_t n, std::optional<int32_t> n_pixels, std::optional<int32_t> n_angles,
                            std::optional<int32_t> n_frames, std::vector<Powder_Numor>& list);
void Allocate_SXTAL_Numors(int32_t n, std::optional<int32_t> n_pixels, std::optional<int32_t> n_angles,
                           std::optional<int32_t> n_frames, std::vector<SXTAL_Numor>& list);

// ==== Letter blocks ====================================================================

// Lines are numbered from 1: line L is lines[L - 1]. first and last are line numbers.
void Count_Block_Types(std::span<const Numor_Line> lines, int32_t n_lines);
void Locate_Numor_Blocks(std::span<const Numor_Line> lines, int32_t n_lines);
void Read_Block_R(std::span<const Numor_Line> lines, int32_t first, int32_t last, int32_t& numor,
                  int32_t& value_3);
// The text argument's length is the caller's variable length.
void Read_Block_A(std::span<const Numor_Line> lines, int32_t first, int32_t last, int32_t& n_chars,
                  fio::CharSpan text);
void Read_Block_S(std::span<const Numor_Line> lines, int32_t first, int32_t last,
                  std::array<int32_t, 5>& values);
void Read_Block_F(std::span<const Numor_Line> lines, int32_t first, int32_t last);
void Read_Block_I(std::span<const Numor_Line> lines, int32_t first, int32_t last);
void Read_Block_J(std::span<const Numor_Line> lines, int32_t first, int32_t last);
void Read_Block_V(std::span<const Numor_Line> lines, int32_t first, int32_t last);
// Lines before the first S letter line, and lines of one frame (its S line included).
void Get_Numor_Frame_Layout(std::string_view file_name, int32_t& header_lines, int32_t& frame_lines);

// ==== Instrument definition ============================================================

// Loads an instrument definition file into Current_Instrument and, through Set_UB_Matrix,
// its UB matrix into Current_Orient. The file is closed on every path.
void Read_Current_Instrm(std::string_view file_name);
// Current_Orient = (wave, S.UB, its inverse, S), S the setting matrix or the identity;
// refused, with nothing changed, when |det(S.UB)| < 1e-5.
void Set_UB_Matrix(float wave, const fio::Mat3f& ub, const fio::Mat3f* setting = nullptr);
// The current instrument and orientation as an instrument file (file_form present) or as an
// information listing.
void Write_Current_Instrm(std::ostream& out = std::cout, std::optional<bool> file_form = std::nullopt);
// Rewrites the WAVE value and the three UBMAT rows of an instrument file in place, after a
// byte copy of it into name + ".bak", and makes them the current orientation.
void Update_Current_Instrm(std::string_view file_name, const fio::Mat3f& ub, float wave);
// A built-in four-circle diffractometer, or with laue present a Laue one whose wavelength
// limits are wave_limits (minimum, maximum) when given.
void Set_Default_Instrument(std::optional<bool> laue = std::nullopt,
                            std::optional<std::array<float, 2>> wave_limits = std::nullopt);

// ==== Directories and file names =======================================================

void Init_Numor_Directory();
void Init_Temp_Directory();
void Init_Data_Directories();
bool Directory_Exists(std::string_view path);
void Set_Data_Directory(std::string_view directory);
void Set_Instrm_Directory(std::optional<std::string_view> working_directory = std::nullopt,
                          std::optional<std::string_view> instrument = std::nullopt,
                          std::optional<int32_t> year = std::nullopt, std::optional<int32_t> cycle = std::nullopt);
void Set_Geometry_Directory(std::optional<std::string_view> directory = std::nullopt);
void Set_Uncompress_Command(std::string_view command);
// Name of the next cycle directory of the backward walk (blank at year 72).
void Next_Cycle_Dir(std::string& name, std::optional<bool> restart = std::nullopt);
// The three-character name of the cycle directory of (year, cycle); blank for year 72.
std::string Cycle_Dir_Name(int32_t year, int32_t cycle);
// The readable file of a numor in the data tree, decompressing a ".Z" numor into the
// temporary directory; blank when nothing was found. found_name gets the path last tried.
void Get_Numor_Filename(int32_t numor, std::string_view instrument, std::string& file_name,
                        std::optional<int32_t> year = std::nullopt, std::optional<int32_t> cycle = std::nullopt,
                        std::string* found_name = nullptr);

// ==== Powder numor readers =============================================================

void Read_Powder_Numor(std::string_view file_name, std::string_view instrument, Powder_Numor& num,
                       std::optional<bool> header_only = std::nullopt);
void Read_Numor_D20(std::string_view file_name, Powder_Numor& num);
void Read_Numor_D1A(std::string_view file_name, Powder_Numor& num);
void Read_Numor_D1B(std::string_view file_name, Powder_Numor& num);
void Read_Numor_D2B(std::string_view file_name, Powder_Numor& num);
void Read_Numor_D4(std::string_view file_name, Powder_Numor& num);
void Read_Generic_Numor_D20(std::string_view file_name, Generic_Numor& num);

// ==== Single-crystal numors ===========================================================

// The reader of the instrument (D9, D10, D16 or D19, its first four characters in any case);
// frames is handed on to the D19 reader. header_only present and true reads the header alone.
void Read_SXTAL_Numor(std::string_view file_name, std::string_view instrument, SXTAL_Numor& num,
                      std::optional<bool> header_only = std::nullopt,
                      std::optional<std::span<const int32_t>> frames = std::nullopt);
void Read_Numor_D9(std::string_view file_name, SXTAL_Numor& num);
void Read_Numor_D10(std::string_view file_name, SXTAL_Numor& num);
void Read_Numor_D16(std::string_view file_name, SXTAL_Numor& num);
// Reads the header once per file (a second call on the file the record holds keeps it) and
// the selected frames (all by default, in the order given), through an index of the file's
// frame blocks kept by name, size and time stamp; no file stays open between calls.
void Read_Numor_D19(std::string_view file_name, SXTAL_Numor& num,
                    std::optional<std::span<const int32_t>> frames = std::nullopt);

// Outcome of Get_Frame_Image.
enum Frame_Image_Status : int32_t {
  Frame_Image_Ok = 0,
  Frame_Image_No_Frame = 1,       // the frame is outside the numor or holds fewer than H x V pixels
  Frame_Image_Too_Small = 2,      // the image is smaller than H x V
  Frame_Image_No_Efficiency = 3,  // the efficiencies do not cover the image
};
// Lays frame `frame` of the numor out as image(x, y), x = 1..H horizontal, y = 1..V
// vertical (H, V the current instrument's pixel counts), in orientation 1 to 4; with
// apply_efficiency present and true each element is multiplied by the efficiency of its
// pixel. A refused call touches nothing.
Frame_Image_Status Get_Frame_Image(int32_t frame, int32_t orientation, const SXTAL_Numor& num,
                                   fio::Array<float, 2>& image, std::optional<bool> apply_efficiency = std::nullopt);

// ==== Numor listings ===================================================================

void Write_Numor_Info(const Generic_Numor& num, std::ostream& out = std::cout);
void Write_Powder_Numor_Header(const Powder_Numor& num, std::ostream& out = std::cout);
void Write_Powder_Numor_Info(const Powder_Numor& num, std::ostream& out = std::cout);
void Write_SXTAL_Numor_Header(const SXTAL_Numor& num, std::ostream& out = std::cout);
void Write_SXTAL_Numor_Info(const SXTAL_Numor& num, std::ostream& out = std::cout);

// ==== Numors to pattern ================================================================

// numors and active have the list length n (active numors take part, in list order).
void Numors_To_Pattern(std::span<const Powder_Numor> numors, int32_t n, std::span<const bool> active,
                       Diffraction_Pattern& pattern, std::optional<float> mon = std::nullopt,
                       std::optional<int32_t> bank = std::nullopt, const Detector_Calibration* calib = nullptr);
void Sum_Numors_D1B_D20(std::span<const Powder_Numor> numors, int32_t n, std::span<const bool> active,
                        Powder_Numor& sum, const Detector_Calibration* calib = nullptr);
void Powder_Numor_To_Pattern(const Powder_Numor& numor, Diffraction_Pattern& pattern,
                             std::optional<float> mon = std::nullopt);
void Merge_Numors_D1A(std::span<const Powder_Numor> numors, int32_t n, std::span<const bool> active,
                      Diffraction_Pattern& pattern, std::optional<float> mon = std::nullopt,
                      const Detector_Calibration* calib = nullptr);
void Merge_Numors_D4(std::span<const Powder_Numor> numors, int32_t n, std::span<const bool> active,
                     Diffraction_Pattern& pattern, std::optional<float> mon = std::nullopt,
                     std::optional<int32_t> bank = std::nullopt, const Detector_Calibration* calib = nullptr);

// ==== Calibration files ================================================================

void Read_Calibration_File(std::string_view file_name, std::string_view instrument, Detector_Calibration& calib);
void Read_Calibration_D1A(std::string_view file_name, Detector_Calibration& calib);
void Read_Calibration_D2B(std::string_view file_name, Detector_Calibration& calib);
void Read_Calibration_D4(std::string_view file_name, Detector_Calibration& calib);
void Read_Calibration_D20(std::string_view file_name, Detector_Calibration& calib);

}  // namespace murv
