// File input and output of the plot program: the preferences file (tvplot050.set), the
// recent-files list (tavimore.mlf) with its menu items, the program reset, and the openers of
// calculated-profile files, pattern files, buffer files and recent entries; the pattern
// exports, the peak and background files and the inputs of the indexing programs and of the
// propagation-vector search.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "murvlib/murv_pattern_files.h"
#include "runtime/files.h"
#include "runtime/status.h"

namespace pelv {

// Where the file's own name begins in path: after its last "/" or "\" (0 without one).
std::size_t name_start(std::string_view path);
// The place in path of the last "." of the file's own name, npos when that name has none: a
// folder's name may hold dots, and they end no file's name.
std::size_t name_dot(std::string_view path);

// The files the window has loaded: those its profiles were read from, the generic graphics
// file and the detector viewer's instrument file.
std::vector<std::string> loaded_files();
// An output of the program (an export, a picture, a peak or background list) set against the
// loaded files and the files the action itself reads (inputs), before anything is written:
// ok, or the refusal "Cannot open file 'X': it would replace the input file 'Y' of this run,
// which is left as it was". A new file renamed into place replaces only an input that the
// output's name reaches (the same name, another spelling of it, a symbolic link to it, its
// folder reached another way: fio::check_renamed_outputs); over a hard link of an input it is written beside it and leaves
// the input as it was. in_place: the output is written into the file that stands (a copy over
// it), through every name it has, so a hard link of an input is refused too
// (fio::check_run_files).
fio::Status check_output_file(const std::string& output, const std::vector<std::string>& inputs = {},
                              bool in_place = false);
// check_output_file with a refusal shown in the error box: true when the output is refused.
bool output_refused(const std::string& output, const std::vector<std::string>& inputs = {}, bool in_place = false);
// The loaded files made the files of the runtime's write gate (fio::loaded_files), its refusals
// shown in the error box: every other write (the kit's pictures, a copy, a numor header list)
// is refused over a loaded file as the program's own writers refuse it.
void gate_writes_by_the_loaded_files();

// The File menu items of recent-file entries 1 to 5.
inline constexpr int32_t Recent_File_Items[5] = {40038, 40067, 40068, 40069, 40070};
// Menu items and status-bar parts the reset touches.
inline constexpr int32_t View_Target_Item = 40111;
inline constexpr int32_t HklGen_Dialog = 156;
inline constexpr int32_t Clipboard_Dialog = 128;

// Where the preferences file is written: on Windows the current directory for "local", else
// Suite_Dir (Startup_Dir when it is blank); on Linux and Mac HOME/.kvh whatever the scope.
// The directory and the name are joined whole, never cut.
std::string preferences_file_path(std::string_view scope);

// Writes the 59-line preferences file (HOME/.kvh is made first where it is the place). error
// is true at entry and false once the whole file is in place; a file that cannot be written
// gives "Unable to write setting file" and leaves an older file as it was.
void Write_Preferences_File(bool& error, std::string& message, std::string_view scope);
// Reads the preferences file at the trimmed path. error is false only when the last line was
// read; otherwise message says which read failed, and the fields read before keep their new
// values. An older file without the refinement-program and console-prefix lines is read too.
void Read_Preferences_File(std::string_view path, bool& error, std::string& message);

// The recent-files list in Startup_Dir: read at start-up (entries beyond the file's lines keep
// their values), saved when the program ends (a list that cannot be saved is lost without a
// word), and shown in the File menu ("1. name", or "1. <Empty>" disabled for "-").
std::string recent_files_path();
void Read_Recent_Files();
void Save_Recent_Files();
void Update_Recent_Files();

// Dialog 104 "Format of the data file": its radio buttons in row order and the mode word each
// row passes to the pattern readers (row 14 to the multi-bank reader).
inline constexpr int32_t Format_Dialog = 104;
inline constexpr int32_t Format_Radio_First = 1002;
inline constexpr int32_t N_Pattern_Formats = 14;
inline constexpr int32_t Format_Radios[N_Pattern_Formats] = {1002, 1003, 1004, 1005, 1006, 1007, 1008,
                                                             1009, 1010, 1011, 1599, 1601, 1600, 1602};
inline constexpr std::string_view PatternModeWords[N_Pattern_Formats] = {
    "FreeFormat", "D1B",  "NLS",     "G41",         "D1A",          "D1AOLD", "DMC",
    "SOCABIM",    "XYSIGMA", "GSAS", "GSASTOF", "PANALYTICAL", "TIMEVARIABLE", "ISIS"};
inline constexpr int32_t XYSigma_Row = 9;
inline constexpr int32_t Multi_Bank_Row = 14;

// The recent-files rule: a new path goes first and pushes entry 5 out; a path already at
// entry k (the last match, exact and case-sensitive, trailing blanks aside) changes places
// with entry 1. The menu is left to Update_Recent_Files.
void Add_Recent_File(std::string_view path);

// Reads a .prf file (its first 250 characters) into a new slot and enters it into the recent
// list. When a calculated profile is loaded already, Yes replaces it and No drops the new one;
// the new slot goes either way. Failures are shown in an error box.
void Open_Prf_File(std::string_view name);

// Reads pattern files into new slots, the last named first: blank asks for them in the file
// dialog (several allowed); else a path, or a selection "directory NUL name NUL name ...". A
// selection with ".xy" or ".XY" in a name is read as XYSIGMA, else dialog 104 gives the format.
// Every file (every bank of an ISIS file) passes the acceptance checks and the x-space merge
// check; a refused one is shown in an error box and the others go on.
void Open_Pattern_Files(std::string_view selection);

// The buffer file: the directory and name of each loaded "DATA" profile, one a line. The
// reader loads each listed file with the format of dialog 104; a name without a directory is
// read from the buffer's directory. A file that cannot be read is shown and skipped.
void Save_Buffer_File();
void Open_Buffer_File(std::string_view name);

// Opens a recent entry by its extension (case-exact): .buf/.BUF buffer, .dat .DAT .xy .xys
// .XY .XYS .bac .BAC .gss .GSS pattern file, .prf/.PRF calculated profile.
void Open_Recent_File(std::string_view name);

// Empties every loaded slot and returns the profile-related state to what it is after
// start-up; the recent files and the preferences are kept.
void Reset_Profiles();

// ---- Raw multi-detector files (.3t2) -----------------------------------------------------

inline constexpr int32_t Raw_Efficiency_Dialog = 158;
inline constexpr int32_t Raw_Correct_Radio = 1525, Raw_Raw_Counts_Radio = 1526;
inline constexpr int32_t Raw_Max_Detectors = 50;

// Reads a raw file into one new profile per detector, after dialog 158 chose whether the
// counts are divided by the detector efficiencies. A failed read, or a new profile that the
// x-space check refuses, is shown in an error box and drops every profile of the file.
void Open_Raw_Data_File(std::string_view name);
// Reads the 12 header lines and the scan points of a raw file into the slots after
// nperfiles. detectors is 50 on entry and 50 or 20 (the count of shifts on line 5) on return.
// On success error is false and nperfiles has grown by detectors; on failure error is true,
// message says why and nperfiles is as it was.
void Read_Raw_Header_File(std::string_view name, int32_t& detectors, int32_t& nperfiles, bool& error,
                          std::string& message);

// ---- Numors -------------------------------------------------------------------------------

inline constexpr int32_t Select_Instrument_Dialog_Id = 180, Numor_Range_Dialog_Id = 182;

// The instrument a numor directory tells: the first 4 characters of the component after one
// that starts with "data" or "data-1" (exact case) or is a three-digit cycle above 0; 4
// blanks when the path has none.
std::string Instrument_From_Path(std::string_view path);
// Dialog 180: the instrument by group and type. name keeps its length and comes back blank
// after Cancel or with the chosen name, cut or blank-padded, after OK.
void Select_Instrument_Dialog(std::string& name);
// Dialog 182 with its own loop: instrument (4 characters), directory, numor range and
// whether the numors are ".Z" files. Blank texts unless OK was pressed on a valid range.
void Numor_Range_Dialog(std::string& instrument, std::string& directory, int32_t& first, int32_t& last,
                        bool& compressed);
// Copies a ".Z" numor into the numor module's temporary directory and runs Compress_Prog on
// the copy there (an argument vector, no shell); full_path and numor_name then name the
// uncompressed file. False, with a box, when the numor cannot be read that way (no temporary
// directory, or no file left by the program); made is then the folder of the program's own
// in the temporary directory that holds the copy and what the program leaves beside it, for
// its removal with all it holds (as it is made: a signal that ends the program meanwhile
// removes it too).
bool Uncompress_Numor(std::string& full_path, std::string& numor_name, fio::TemporaryPath& made);
// The numor commands: a range of dialog 182, or files chosen by name, become the profiles
// (the loaded ones are dropped once the choice is made), one per numor.
void Load_Powder_Numors();
void Open_Numor_Files();
// Writes the headers of chosen numors into headerinfo.tmp in a folder of the program's own in
// the system's temporary folder (a headerinfo.tmp of the data folder is never written nor
// removed), shows it in the viewer and removes it; the profiles are left alone.
void View_Numor_Header();
// The header blocks of the named numors (in directory) written into file, in order; false,
// after its box, when the command ends there (file not created, a numor module error).
bool Write_Numor_Headers(const std::string& file, const std::string& directory, const std::vector<std::string>& names,
                         std::string instrument);

// ---- Files written for other programs ----------------------------------------------------

// File > Save Data as...: the first shown profile (the lowest shown slot) as a free-format
// file (.dat: first x, step, last x and the title, then the intensities resampled to that
// constant step, 10 a line) or as an XY file (.xys: six header lines, one point a line).
// Failures are shown in an error box; with no profile shown nothing is asked or written.
void Export_Free_Pattern();
void Export_XYS_Pattern();
// The decimals of the .dat intensities by the nearest integer to the largest one: 4 below
// 100, 3 below 1000, 2 below 10000, else 1 (1 too when it is negative).
int32_t Free_Pattern_Decimals(float largest);
// The cubic spline through the points (end-chord slopes) at xmin + (i - 1) step, i = 1..npts,
// with step = (xmax - xmin) / (npts - 1); npts >= 2.
std::vector<float> Resample_Constant_Step(const murv::Diffraction_Pattern& pat, float& step);

// The parameter dialogs of the peak files.
inline constexpr int32_t Dicvol_Dialog = 150, Ito_Dialog = 167, Treor_Dialog = 168, Hoskarin_Dialog = 164;

// Writes the peak list (of slot 1) in the layout of the format word: "FreeFormat" (peak.aps),
// "DicvolFormat", "ItoFormat", "TreorFormat" (the indexing programs' inputs, each after its
// parameter dialog) or "hoskarinFormat" (the propagation-vector search input, after dialog
// 164). error is true until the file is written; message is then its name, else the reason
// ("Cancelled" when the user gave up, which the caller does not show). file_name, when given,
// is one blank until success and then the name too.
void Save_Peaks_File(std::string_view format, bool& error, std::string& message, std::string* file_name = nullptr);
// Writes the background points (of slot 1) to a .bgr file, with the same conventions.
void Write_BGR_File(bool& error, std::string& message);

// The title, lattice and cell fields of dialog 164 proposed from a profile title that may
// carry "CELL:" and "SPGR:" parts.
struct Sat_Presets {
  std::string title, lattice, cell;
};
Sat_Presets Sat_Title_Presets(std::string_view title);

}  // namespace pelv
