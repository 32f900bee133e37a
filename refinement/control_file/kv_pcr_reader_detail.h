// Helpers shared by the sources of the control-file reader: the global slots of a pattern by
// the file's index, the VARY and FIX code effects, and the reader's state within one reading.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "runtime/os.h"

namespace kv::pcr {

// Value and code of the global coefficient with the file's index j (-12 .. 287) of pattern p.
inline float& coeff(int32_t j, int32_t p) { return params().Global_Values(coeff_slot(j), p); }
inline float& coeff_code(int32_t j, int32_t p) { return params().Global_Codes(coeff_slot(j), p); }

// "Refine where zero": the code becomes 1.0 only when it is below 0.001 in absolute value.
void refine_where_zero(float& code);
// The VARY effect (refine where zero) when the VARY line names any of the keywords, then the
// FIX effect (0) when the FIX line names any: on the codes of the indices first .. last
// (first alone when last is absent) of pattern p. FIX wins.
void vary_fix_keys(int32_t p, std::initializer_list<std::string_view> keys, int32_t first, int32_t last = INT32_MIN);
// The n of keyword_n on the pattern's VARY (vary true) or FIX line, clamped to lo .. hi; false
// when the line or the keyword is absent or no number follows.
bool keyword_count(int32_t p, bool vary, std::string_view keyword, int32_t lo, int32_t hi, int32_t& n);
bool vary_has(int32_t p, std::string_view keyword);
bool fix_has(int32_t p, std::string_view keyword);

// The profile functions (Npr) and preferred-orientation models (Nor) the calculations know:
// 0 up to these.
inline constexpr int32_t Largest_Npr = 13;
inline constexpr int32_t Largest_Nor = 3;

// The pattern number in messages: I3.
std::string i3(int32_t v);
std::string i4(int32_t v);

// The frame from its start values to the weights, the counter handed to the finder.
bool read_pcr_frame_top();

// Within one reading.
struct ReadingState {
  bool Laue_Table_Sized = false;  // the Laue name table was made in this reading
  void reset() { reset_record(*this); }
};
ReadingState& reading();

using fio::file_exists;  // a regular file of that name exists

// What the refusal of a file that the control file names says after the name: empty when the
// file can be read (a regular file, or with fifo_too a FIFO: the data file, read in one pass),
// " does not exist!" when nothing stands under the name (or the name holds a NUL byte), " is a
// folder, not a file!" or " is not a regular file!" (a device, a socket, a FIFO where the file
// is opened more than once), " cannot be opened: <the system's reason>!" when the name cannot
// be looked up (a loop of symbolic links).
std::string named_file_fault(const std::string& name, bool fifo_too = false);

// No file has a name that holds a NUL byte: the system would look up the name before it.
bool names_no_file(std::string_view name);

// Where the extension of a data file's name starts (npos without one): at the last dot of the
// file's own name (a folder's dots never count). No extension a reader knows holds a dot, so
// a dated name (scan.2023.xrdml) keeps the extension of its format, as the command line and
// the windowed program split it, and a control file written after such a run reads it again.
std::size_t data_extension_dot(std::string_view name);

}  // namespace kv::pcr
