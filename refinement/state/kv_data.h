// Data input and instrument resolution of a run: the observed pattern of each pattern as the
// data-file readers leave it (count, step, mean variance ratio, largest intensity, numor and
// temperature), the open-file state carried from one pattern to the next, and what the
// resolution file of each pattern gave (instrumental parameters, tables, time-of-flight
// coefficients and the flags the control-file reader tests). The per-point values live in
// the refinement arrays (TXV, Y, VAR, IWW, YC, BK).
#pragma once

#include <cstdint>
#include <functional>

#include "refinement/state/kv_limits.h"
#include "runtime/fstr.h"

namespace kv {

inline constexpr int32_t N_IRF_ROWS = 400;  // rows of a resolution table per pattern

struct Data_State {
  // ---- observed pattern, per pattern ----
  Vec<int32_t, NPATT> NPTS;        // observed points (Npts)
  Vec<int32_t, NPATT> CONST_STEP;  // 1: TXV(i) = Thmin + (i - 1) Step; 0: each point its own x
  Vec<float, NPATT> VAR_RATIO;     // mean variance / intensity, 1.0 unless the format computes it
                                   // ("Cnorm"; probably Pattern_Data_Factor)
  Vec<float, NPATT> YMAX;          // largest intensity of points 1 .. NPTS (Y_Max)
  Vec<int32_t, NPATT> Numor;       // run number, where the format gives one
  Vec<float, NPATT> Tsample;       // sample temperature (Temperature), where the format gives one
  Vec<float, NPATT> Tof_Min, Tof_Max;  // TOFRG limits of the resolution file (0: none)
  // ---- carried between patterns (run scope) ----
  bool KEEPOPEN = false;           // the data file stays open for the next pattern
  int32_t Bank_No = 0;             // bank or set number of the DATT line
  float Tof_Fac_Y = 1000.0f;       // intensity factor of multi-bank time-of-flight files
  fio::FStr<132> Tof_Instrument;   // instrument name of their header
  bool Ralf_Mode = false;          // counts per channel are turned into intensities

  // ---- resolution file, per pattern ----
  // Instrumental parameters by wavelength (1, 2) and pattern.
  Mat<float, 2, NPATT> U_inst, V_inst, W_inst, X_inst, Y_inst, Z_inst;
  // Tables of the file (rows 1 .. Irf_Npts): position (2theta, energy or d-spacing), Gaussian
  // width (sigma^2 for time of flight), Lorentzian width (gamma), S_L and D_L of the
  // axial-divergence asymmetry, and the time-of-flight alpha, beta and shift. The time-of-flight
  // lists share the one position column and row count.
  Mat<float, N_IRF_ROWS, NPATT> Irf_Pos, Irf_Sig, Irf_Gam, Irf_SL, Irf_DL, Irf_Alf, Irf_Bet, Irf_Shift;
  Vec<int32_t, NPATT> Irf_Npts;
  // Which values the file gave: the wavelengths and their ratio (Irf_Lambda_Flag), a scan
  // range, Cthm, Rpolarz (Irf_Cthm_Flag, Irf_Rpolarz_Flag), a geometry, the ASYM values, and
  // which time-of-flight lists are in force.
  Vec<bool, NPATT> Irf_Wave, Irf_Range, Irf_Cthm, Irf_Rpolarz, Irf_Geom, Irf_Asym;
  Vec<bool, NPATT> Irf_List_SigGam, Irf_List_AlfBet, Irf_List_Shift;
  // Instrument offsets of the file (Irf_Dtt1 ... in the reader's texts; StE1, StE2 of energy
  // patterns in Dtt1_i, Dtt2_i) and its bank angle ("TWOTH"), which replaces the pattern's
  // when Res is 1, 5 or 6.
  Vec<float, NPATT> Zero_i, Dtt1_i, Dtt2_i, Zerot_i, Dtt1t_i, Dtt2t_i, xcross_i, wcross_i;
  Vec<float, NPATT> Irf_Two_Theta;
  // Time-of-flight shape values of the file (SIGMA, GAMMA, ALFBE, ALFBT), which the control-file
  // writer shows added to the refined shifts.
  Vec<float, NPATT> Sig2_i, Sig1_i, Sig0_i, Gamma2_i, Gamma1_i, Gamma0_i;
  Vec<float, NPATT> Alpha0_i, Beta0_i, Alpha1_i, Beta1_i, Alpha0t_i, Beta0t_i, Alpha1t_i, Beta1t_i;
  // The title line of the pattern's resolution file (each pattern keeps its own file's).
  Vec<fio::FStr<132>, NPATT> Irf_Title;
  bool Irf_Keep_Open = false;      // the resolution file stays open for the next pattern
  // Coefficients c0 .. c9 of the cylinder absorption of the last Cyl_Absorption_Coeffs call.
  Fixed<float, 0, 9> Cyl_Coeff;

  void reset() { reset_record(*this); }
};
Data_State& data();

// The resolution-file reader of the control-file reader (Read_Pattern_Irf of the data-input
// module, which the control layer does not link): bound by bind_resolution_reader() of that
// module, or by a test's stand-in. run_pattern_irf_reader calls it for pattern n; with none
// bound the run fails with a message.
std::function<void(int32_t n)>& pattern_irf_reader();
void run_pattern_irf_reader(int32_t n);

}  // namespace kv
