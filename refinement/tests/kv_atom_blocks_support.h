// Atom lines that several atom-line tests read: two SASH atoms in the reader's form.
#pragma once

namespace kv_test {

// S1 (a "ylmp" record of three terms, with betas) and S2 (a "klj" record without terms), each
// with its form-factor lines.
inline constexpr char Sash_Atoms[] = R"(S1   SASH 0.1 0.1 0.1 0.5 1.0 0 0 5 0
  0.0 0.0 0.0 0.0 0.0
  1.0 2.0 3.0 4.0 5.0 6.0 7.0
  0.0 0.0 0.0 0.0 0.0 0.0 0.0
  1.0 2.0 3.0 4.0 5.0 6.0 7.0
  0.0 0.0 0.0 0.0 0.0 0.0 0.0
YLMP 3 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.5 0.0
  1 0 1 2 2 1 3 -3 0
  0.01 0.02 0.03 0.001 0.002 0.003
  0.0 0.0 0.0 0.0 0.0 0.0
S2   SASH 0.2 0.2 0.2 0.5 1.0 0 0 4 0
  0.0 0.0 0.0 0.0 0.0
  0.0 0.0 0.0 0.0 0.0 0.0 0.0
  0.0 0.0 0.0 0.0 0.0 0.0 0.0
  0.0 0.0 0.0 0.0 0.0 0.0 0.0
  0.0 0.0 0.0 0.0 0.0 0.0 0.0
klj  0 1.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 1.0
  0
)";

}  // namespace kv_test
