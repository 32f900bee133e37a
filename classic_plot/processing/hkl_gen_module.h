// The state of the reflection-position generation, kept for the whole run: the last cell,
// wavelength, 2theta limits and group entered (the next dialog's defaults), the space-group
// record shared with the space-group window and the control-file reader, and the 230
// old-notation symbols of the group list.
#pragma once

#include <array>
#include <cstdint>

#include "classic_plot/records/tvm_records.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "runtime/fstr.h"
#include "runtime/path_text.h"

namespace tvm {

struct Hkl_gen_module {
  std::array<float, 3> hkl_cell{};    // a, b, c (angstrom)
  std::array<float, 3> hkl_angles{};  // alpha, beta, gamma (degrees)
  float hkl_wave = 0;                 // angstrom
  float hkl_2theta_min = 0, hkl_2theta_max = 0;  // degrees
  float hkl_stl_min = 0, hkl_stl_max = 0;        // sin(theta)/lambda, 1/angstrom
  fio::FStr<20> hkl_spg_symbol;       // the part after "k." of the list entry, its leading blank kept
  int32_t hkl_spg_number = 0;
  int32_t hkl_nref = 0;
  fio::FStr<32> hkl_title;
  murv::Space_Group hkl_spg;          // the last group built (number 0: none yet)
  bool hkl_initialised = false;
  fio::PathText hkl_file_out, hkl_file_txt;  // the two lists in the current folder, kept whole
  int32_t hkl_window = 0;
  void reset() { *this = Hkl_gen_module{}; }
};
Hkl_gen_module& hkl_gen_module();

// The symbol table of the group list (definition_space_groups fills it from
// processing/tables/space_group_symbols.cpp).
struct List_space_groups_module {
  std::array<fio::FStr<32>, 230> list_space_groups;  // element k - 1: group k
  void reset() { *this = List_space_groups_module{}; }
};
List_space_groups_module& list_space_groups_module();

// The 230 symbols as generated: number k at element k - 1.
extern const char* const space_group_symbols[230];

}  // namespace tvm
