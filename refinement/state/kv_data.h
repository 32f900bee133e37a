// Data input and instrument resolution of a run: what the resolution file of each pattern
// gave (the values the control-file reader tests and adds to its own), and the reader of
// that file. The data-input readers add their per-pattern values to Data_State.
#pragma once

#include <cstdint>
#include <functional>

#include "refinement/state/kv_limits.h"

namespace kv {

struct Data_State {
  // Which values the resolution file of pattern n gave: the wavelengths and their ratio
  // (Irf_Lambda_Flag), a scan range, Cthm, Rpolarz (Irf_Cthm_Flag, Irf_Rpolarz_Flag).
  Vec<bool, NPATT> Irf_Wave, Irf_Range, Irf_Cthm, Irf_Rpolarz;
  // Instrument offsets of the file (Irf_Dtt1 ... in the reader's texts) and its bank angle
  // ("TWOTH"), which replaces the pattern's when Res is 1, 5 or 6.
  Vec<float, NPATT> Zero_i, Dtt1_i, Dtt2_i, Zerot_i, Dtt1t_i, Dtt2t_i, xcross_i, wcross_i;
  Vec<float, NPATT> Irf_Two_Theta;
  // Time-of-flight shape values of the file (SIGMA, GAMMA, ALFBE, ALFBT), which the control-file
  // writer shows added to the refined shifts, and whether the file gave the sigma/gamma or the
  // alpha/beta values as a table by d-spacing (LISTSIGGAM, LISTALFBET, LIST_SIG_GAM_ALF_BET...).
  Vec<float, NPATT> Sig2_i, Sig1_i, Sig0_i, Gamma2_i, Gamma1_i, Gamma0_i;
  Vec<float, NPATT> Alpha0_i, Beta0_i, Alpha1_i, Beta1_i, Alpha0t_i, Beta0t_i, Alpha1t_i, Beta1t_i;
  Vec<bool, NPATT> Irf_List_SigGam, Irf_List_AlfBet;

  void reset() { reset_record(*this); }
};
Data_State& data();

// Reads the resolution file Irf_File_Name(n): the wavelengths, ratio, Cthm and Rpolarz go to
// the pattern's record with their flags above, a range to Thmin ... Sent0, the offsets and
// bank angle above. Failure through Run_Error. Until this build has the reader, the routine
// bound below runs (tests bind stand-ins); with none bound the run fails with a message.
void Read_Pattern_Irf(int32_t n);
std::function<void(int32_t n)>& pattern_irf_reader();

}  // namespace kv
