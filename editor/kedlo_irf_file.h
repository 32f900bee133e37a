// The instrumental resolution file (.irf) as the editor writes and reads it: the lines of
// each kind (constant wavelength -1 to 3, the width table 4, time of flight 5 and 6, title
// only 0) built from what the resolution-file dialog holds, and the same values read back
// from a file. No window calls here: the dialog moves values between its controls and an
// IrfContent, and this module turns an IrfContent into lines and lines into one.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/status.h"

namespace kedlo {

inline constexpr int32_t Irf_Max_Points = 60;  // points of the width table
inline constexpr int32_t Irf_Max_Rows = 2;     // U, V, W ... rows, one per wavelength

// One resolution file. A section is written only when its flag is set (the table of kind 4
// always); a flag set by the reader means the section was read with all its values.
struct IrfContent {
  std::string title;
  int32_t ireso = 0;  // -1 to 6; anything else writes and reads the title line only

  // Both wavelength kinds.
  bool jobt = false;
  int32_t jobt_item = 0;  // 1 XR, 2 XRC, 3 NEUT, 4 NEUC, 5 TOF, 6 TOFC; 0 none chosen

  // Constant wavelength (-1, 1, 2, 3).
  bool prof = false;
  int32_t profile = 0;  // the profile function number written after "PROF"
  std::array<float, 3> shape{};
  bool wave = false;
  std::array<float, 3> lambda{};  // Lambda_1, Lambda_2, Ratio
  bool geom = false;
  int32_t geom_item = 0;  // 1 BRAG, 2 DEBY, 3 SYNC, 4 PSD, 5 TRMB, 6 TRMF
  float geom_value = 0.0f;  // SYNC, PSD and TRMF only
  bool cthm = false;
  float cthm_value = 0.0f;
  bool rkk = false;
  float rkk_value = 0.0f;
  bool thrg = false;
  std::array<float, 3> th_range{};  // Th_min, Step, Th_max
  bool asym = false;
  std::array<float, 2> asym_values{};  // S_L, S_D
  bool uvw = false;
  int32_t uvw_rows = 0;  // 1 or 2 rows of U, V, W, X, Y, Z
  std::array<std::array<float, 6>, Irf_Max_Rows> uvw_values{};

  // Time of flight (5, 6).
  bool tofrg = false;
  std::array<float, 3> tof_range{};  // Tof_min, Step, Tof_max
  bool twoth = false;
  float twoth_value = 0.0f;
  bool d2tof = false;
  std::array<float, 2> dtt{};  // Dtt1, Dtt2 (kind 5 only)
  bool sigma = false;
  std::array<float, 3> sig{};  // Sig2, Sig1, Sig0
  bool gamma = false;
  std::array<float, 3> gam{};  // Gamma2, Gamma1, Gamma0
  bool d2tot = false;
  std::array<float, 4> dtt_t{};  // Dtt1t, Dtt2t, Xcross, Wcross
  bool alfbe = false;
  std::array<float, 4> alf_be{};  // Alpha0, Beta0, Alfa1, Beta1
  bool alfbt = false;
  std::array<float, 4> alf_bt{};  // Alpha0t, Beta0t, Alfa1t, Beta1t

  // Width table (4): the count line, and the points read or to write (2theta, HG, HL).
  int32_t npoints = 0;
  int32_t points_read = 0;  // reader: the 3-number lines kept (at most 60)
  std::array<std::array<float, 3>, Irf_Max_Points> points{};

  bool operator==(const IrfContent&) const = default;
};

// The profile list of the dialog, item 1 to 13, and the function number each writes.
inline constexpr int32_t Irf_Profile_Of_Item[13] = {1, 0, 2, 3, 8, 6, 5, 12, 11, 7, 4, 9, 10};
// The list item of a profile function number (0 to 12); 0 for another number.
int32_t irf_item_of_profile(int32_t profile);

// The kind of each page of the dialog: 310 constant wavelength, 308 width table, 309 time of
// flight; 0 for kind 0 and values outside -1 to 6.
int32_t irf_page_of_kind(int32_t ireso);

// The file's lines for the content. False with error "JOBT and IRESO are incompatibles!"
// when the JOBT radiation does not suit the kind (time of flight on a wavelength kind or a
// wavelength radiation on a time-of-flight kind); no lines then.
bool irf_lines(const IrfContent& c, std::vector<std::string>& lines, std::string& error);
// Writes name + ".irf" whole (a failed write leaves an old file as it was). The error text is
// the incompatibility message or the file's error.
fio::Status write_irf_file(const std::string& name, const IrfContent& c);

// Reads the lines of a file for kind ireso (the kind given by the caller, as the dialog
// chose it): line 1 is the title, the rest as the keywords and number lines say.
IrfContent parse_irf_lines(const std::vector<std::string>& lines, int32_t ireso);
// Reads name + ".irf"; a file that cannot be opened or has no first line fails with
// "Error reading IRF File! " and leaves c as it was.
fio::Status read_irf_content(const std::string& name, int32_t ireso, IrfContent& c);

// The kind that a first line gives: the number after the lower-case word "ireso" when it is
// the only number after it, else 0.
int32_t irf_kind_of_line(std::string_view line);
// The kind of the named file (the full name, with its extension); 0 when the file cannot be
// read or its first line gives none.
int32_t Read_IRF_Kind(const std::string& file);

}  // namespace kedlo
