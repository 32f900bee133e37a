// The reflection marks of the HKL generation: the unique reflections of a space group and cell
// inside the plot window, placed in the present x-space.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/fstr.h"

namespace pelv {

struct HklGen_Mark {
  float pos = 0;         // position in the x-space
  float yval = 0;        // the first profile's intensity there: the top of the mark
  fio::FStr<30> label;   // " h k l"
  int32_t mult = 0;      // multiplicity (Friedel pairs merged)
};

// The sin(theta)/lambda limits of the x window xmin..xmax in x-space `xspace` ("2theta" with
// the wavelength conv1, "TOF" with dtt1 conv1 and dtt2 conv2, "d-space", "q-space",
// "s-space"); a small smin is raised to 0.0002. error and message on a refusal.
void HKL_Gen_Limits(std::string_view xspace, float conv1, float conv2, float xmin, float xmax, float& smin,
                    float& smax, bool& error, std::string& message);
// The marks of group `symbol` with cell a, b, c, alpha, beta, gamma between smin and smax, by
// increasing sin(theta)/lambda, at their positions in the x-space; yval from profile slot 1
// when one is loaded. marks is replaced only on success.
void HKL_Gen_Marks(std::string_view symbol, const std::array<float, 6>& cell, std::string_view xspace, float conv1,
                   float conv2, float smin, float smax, std::vector<HklGen_Mark>& marks, bool& error,
                   std::string& message);

}  // namespace pelv
