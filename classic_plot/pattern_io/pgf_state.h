// What the plot graph file writer keeps from one save to the next while the program runs:
// the first pattern drawn (its wavelength serves the d-spacing labels when nothing is drawn
// any more), and the data kind code and Y-scale word, repeated by a save whose plot state
// sets none of their flags.
#pragma once

#include <cstdint>
#include <string>

namespace tvm {

struct Pgf_writer_state {
  int32_t first_drawn = 0;  // number of the first pattern drawn at the last save (0: none yet)
  int32_t kind_code = 0;    // line "X SPACE": 0 2theta, 1 time of flight, 2 energy, -1 WHP, -2 ASS
  std::string scale_word;   // line "Y SCALE": "LINEAR", "LOG", "SQRT" (blank before any)
  void reset() { *this = Pgf_writer_state{}; }
};
Pgf_writer_state& pgf_state();

}  // namespace tvm
