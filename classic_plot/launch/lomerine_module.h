// The job of the supercell finder as the plot program's two input dialogs gather it, kept
// for the whole run so that each use offers the previous values, and written as a .SAT file.
#pragma once

#include <cstdint>
#include <string>

namespace tvm {

struct Lomerine_module {
  std::string title;  // first line of the file, at most 80 characters
  int32_t NOBS = 0;   // positions written
  float TOL = 0;
  int32_t NSOL = 0;
  int32_t IDAT = 0;  // 1: positions in 2theta (deg.), 2: in 1/d
  int32_t IND = 0;   // 1 triclinic, 2 monoclinic, 3 orthorhombic
  int32_t KVT = 0;   // 0 commensurate supercells, 1 propagation vector
  float a = 0, b = 0, c = 0, alpha = 0, beta = 0, gamma = 0;
  float wavelength = 0;
  // KVT = 0
  int32_t i_Amax = 0, i_Bmax = 0, i_Cmax = 0;
  int32_t NTRIALS = 0, CSYSTEM = 0;
  float delta_A = 0, delta_B = 0, delta_C = 0, delta_Alfa = 0, delta_Beta = 0, delta_Gamma = 0;
  // KVT = 1
  int32_t ILAT = 0, N_harmonic = 0;
  int32_t IAXE = 0, IXY = 0, IZ0 = 0, IYZ = 0, IX0 = 0, IXZ = 0, IY0 = 0, ICOND = 0;
  int32_t N_div_a = 0, N_div_b = 0, N_div_c = 0;
  float R_admis = 0;
  std::string search_header;  // shown at the top of the second dialog
  float Kx_min = 0, Kx_max = 1, Ky_min = 0, Ky_max = 1, Kz_min = 0, Kz_max = 1;

  void reset() { *this = Lomerine_module{}; }
};

Lomerine_module& lomerine_module();

}  // namespace tvm
