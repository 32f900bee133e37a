// The profile slots: the loaded patterns with their companion records, the fixed 1-based
// tables and the colour word every module uses.
// Each record has reset() and one instance, registered with the runtime's state registry, so
// that fio::reset_states(fio::State_Scope::Program) puts it back.
//
// The pattern of a profile slot is the library's record (murvlib/murv_pattern_files.h). The
// plot program's own texts name some of its fields differently; they are these fields:
//
//   | plot program | library record                                   |
//   |--------------|--------------------------------------------------|
//   | scat_var     | scattering_variable                              |
//   | conv         | lambda1, lambda2, ratio (dtt1, dtt2 for TOF)      |
//   | bgr          | background                                       |
//   | istat        | point_status                                     |
//   | ncount       | contributions                                    |
//   | has_x        | x_allocated                                      |
//   | has_y        | y_given, y_allocated                             |
//   | has_ycalc    | ycalc_given, ycalc_allocated                     |
//   | has_bgr      | background_given, background_allocated           |
//   | has_sigma    | sigma_given, sigma_allocated                     |
//   | has_istat    | status_allocated                                 |
//   | format_text  | instrument                                       |
//   | source_file  | file_name                                        |
//   | tsamp        | tsample                                          |
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "murvlib/murv_pattern_files.h"
#include "runtime/array.h"
#include "runtime/fstr.h"
#include "runtime/path_text.h"
#include "runtime/state_registry.h"

namespace pelv {

// The pattern of a profile slot is the library's record (murvlib/murv_pattern_files.h). The
// plot program's own texts name some of its fields differently; they are these fields:
//
//   | plot program | library record                                   |
//   |--------------|--------------------------------------------------|
//   | scat_var     | scattering_variable                              |
//   | conv         | lambda1, lambda2, ratio (dtt1, dtt2 for TOF)      |
//   | bgr          | background                                       |
//   | istat        | point_status                                     |
//   | ncount       | contributions                                    |
//   | has_x        | x_allocated                                      |
//   | has_y        | y_given, y_allocated                             |
//   | has_ycalc    | ycalc_given, ycalc_allocated                     |
//   | has_bgr      | background_given, background_allocated           |
//   | has_sigma    | sigma_given, sigma_allocated                     |
//   | has_istat    | status_allocated                                 |
//   | format_text  | instrument                                       |
//   | source_file  | file_name                                        |
//   | tsamp        | tsample                                          |

inline constexpr int32_t Max_Profiles = 2000;
inline constexpr int32_t Max_Excluded_Regions = 100;

// A fixed table indexed from 1, as the program's texts count its entries; an index outside
// 1..N is a program fault.
template <class T, int N>
struct One_Based {
  std::array<T, N> a{};
  T& operator()(int i) { return a[check(i)]; }
  const T& operator()(int i) const { return a[check(i)]; }
  static constexpr int size() { return N; }
  void fill(const T& v) { a.fill(v); }
  friend bool operator==(const One_Based&, const One_Based&) = default;

 private:
  static std::size_t check(int i) {
    if (i < 1 || i > N) throw std::out_of_range("index " + std::to_string(i) + " outside 1.." + std::to_string(N));
    return std::size_t(i - 1);
  }
};

// r + 256 g + 65536 b, the colours of every drawing and of the preferences file.
constexpr int32_t rgb(int32_t r, int32_t g, int32_t b) { return r + 256 * g + 65536 * b; }


// The companion record of a profile slot: where the profile came from, what kind it is, the
// reflection list of a .prf file and the excluded regions. Every array is 1-based; an array
// never given a length is unallocated, which differs from one of 0 elements.
struct Profile_Info {
  fio::PathText file_name;     // the file's name without its directory, kept whole
  fio::PathText file_dir;      // the characters before the last path separator, kept whole; blank for none
  fio::FStr<10> kind;          // "DATA", "PRF", "MONO", "RAW", "SMOO", "SUMM", "AVER", "DIFF", "COPY"
  fio::FStr<30> data_format;   // the format word of a "DATA" profile; blank otherwise
  int32_t nphases = 0;         // phases of a .prf profile
  int32_t nrefl = 0;           // reflections of a .prf profile (all phases)
  fio::Array<int32_t, 1> nvk;  // propagation vectors of each phase, (1..nphases)
  fio::Array<float, 3> pvk;    // vector v of phase p at (1..3, v, p)
  fio::Array<int32_t, 1> ref_code;   // packed reflection code, (1..nrefl)
  fio::Array<int32_t, 1> ref_vk;     // propagation vector of each reflection within its phase, 0 none
  fio::Array<int32_t, 1> ref_phase;  // phase of each reflection
  fio::Array<float, 1> ref_pos;      // position in the x unit of the slot's pattern
  fio::Array<fio::FStr<60>, 1> ref_label;
  int32_t nexcl = 0;                 // excluded regions, 0..100
  One_Based<float, Max_Excluded_Regions> excl_min;
  One_Based<float, Max_Excluded_Regions> excl_max;

  // A .prf profile ("PRF" or "MONO").
  bool is_prf() const { return kind == "PRF" || kind == "MONO"; }
};

// A profile as a reader gives it, before it is stored in a slot: the pattern and its record.
struct LoadedProfile {
  murv::Diffraction_Pattern pattern;
  Profile_Info info;
};

// The list of loaded profiles: slots 1..nperfiles in list order, each a pattern and its
// Profile_Info. Profile_Shown belongs to the slot index, not to the profile: sorting moves the
// records only.
struct Profile_Slots {
  fio::Array<murv::Diffraction_Pattern, 1> Profiles;
  fio::Array<Profile_Info, 1> Profiles_Info;
  int32_t nperfiles = 0;
  int32_t ProfilePRFactive = 0;   // the slot of the .prf profile, 0 when none
  bool ProfilePRFloaded = false;  // while true, 1 <= ProfilePRFactive <= nperfiles
  One_Based<bool, Max_Profiles> Profile_Shown;
  // The files the profiles were read from, made absolute when they were stored (the working
  // folder may change later): no export or list of the program is written over one of them.
  std::vector<std::string> loaded_files;

  Profile_Slots() { reset(); }
  // Every slot empty, none loaded, all shown.
  void reset() {
    Profiles.allocate({fio::Bounds{1, Max_Profiles}});
    Profiles_Info.allocate({fio::Bounds{1, Max_Profiles}});
    nperfiles = 0;
    ProfilePRFactive = 0;
    ProfilePRFloaded = false;
    Profile_Shown.fill(true);
    loaded_files.clear();
  }
};
inline Profile_Slots profile_slots;
inline const fio::Registered_State profile_slots_registration{"pelv_profile_slots", fio::State_Scope::Program,
                                                              [] { profile_slots.reset(); }};

}  // namespace pelv
