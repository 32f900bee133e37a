// The microstructure file (.mic) of a phase in a pattern: a comment header, one line per
// listed reflection with its observed, instrumental and sample breadths, apparent size and
// maximum strain, and the summary of the averages. The end-of-run listing of the reflections
// opens the file (unit 29), writes the header, calls Write_Mic_Reflection per reflection with
// one MicSums for the phase, writes the summary and closes the file; the microstructure
// listing of the main listing shares the header.
#pragma once

#include <cstdint>
#include <ostream>

namespace kv {

inline constexpr int32_t Mic_Kind = 24;  // the opener's kind: job code + phase + suffix + ".mic"
inline constexpr int32_t Mic_Unit = 29;

// The sums of one phase: apparent sizes and their squares, maximum strains and their squares,
// and the reflections whose size and whose strain were defined.
struct MicSums {
  float sa = 0, se = 0, sa2 = 0, se2 = 0;
  int32_t n_size = 0, n_strain = 0;
};

// 2theta: the 51 comment lines; time of flight: the one line saying that the analysis is not
// available; any other x variable: nothing.
void Write_Microstructure_Header(std::ostream& out, int32_t phase, int32_t pattern);
void Write_Microstructure_Header(int32_t phase, int32_t pattern);

// The values of one reflection line (breadths in the pattern's x unit; integral breadths in
// 1/Angstrom, not yet multiplied by 1000).
struct MicLine {
  bool resolution_limited = false;
  float s = 0, HGo = 0, HGi = 0, HLo = 0, HLi = 0, HG2 = 0, HL = 0;
  float betaG = 0, betaL = 0, beta = 0, betaVo = 0, beta_tch = 0, beta_size = 0, beta_strain = 0;
  float size = 0, strain = 0, H = 0, eta = 0, x = 0;
  float hv = 0, kv = 0, lv = 0;  // the indices with the propagation vector of a satellite
  int32_t h = 0, k = 0, l = 0, ivk = 0;
  bool satellite = false;
};
MicLine mic_reflection_values(int32_t pattern, int32_t r);

// Writes the line of reflection r, adds a defined size and strain to the sums and sets the
// flags to 1 for what was not defined (both for a resolution-limited reflection). The form
// without a stream writes to unit 29 (nothing when it is not open).
void Write_Mic_Reflection(std::ostream& out, int32_t pattern, int32_t r, float icalc, float iobs, float& sa,
                          float& se, float& sa2, float& se2, int32_t& size_flag, int32_t& strain_flag);
void Write_Mic_Reflection(int32_t pattern, int32_t r, float icalc, float iobs, float& sa, float& se, float& sa2,
                          float& se2, int32_t& size_flag, int32_t& strain_flag);
// The same with the sums and counts of the phase.
void Write_Mic_Reflection(std::ostream& out, int32_t pattern, int32_t r, float icalc, float iobs, MicSums& sums);

// The summary lines of the averages (the driver writes them when the phase's Npr is 7).
void write_mic_summary(std::ostream& out, const MicSums& sums);

}  // namespace kv
