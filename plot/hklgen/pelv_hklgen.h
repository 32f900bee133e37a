// The reflection marks of the HKL generation: the unique reflections of a space group and cell
// inside the plot window, placed in the present x-space.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "plot/state/pelv_xspace_state.h"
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

namespace pelv {

// Set-up dialog 157: the space group and the wavelength (2theta) or dtt1 and dtt2 (TOF),
// stored in the first profile slot. error on every outcome but success; "Cancelled" when the
// user cancelled.
void HKL_Gen_Open(bool& error, std::string& message);
// Dialog 156, which must be loaded: the labels, "Fine" boxes and divisors at the start; the
// stopped state (buttons, texts, the cell fields the crystal system lets the user type); the
// cell shown in the six fields.
void HKL_Gen_Init_Dialog();
void HKL_Gen_Set_States();
void HKL_Gen_Put_Cell();
// The marks of the cell in dialog 156 within the plot window: calc_lists.hklgen, the labels and
// hklgen_nref, kept as they were on a failure.
void HKL_Gen_Compute(bool& error, std::string& message);
// The menu command "HKL Gen": the set-up, then dialog 156 opened modeless once (a second
// command keeps the open dialog and its marks).
void HKL_Gen_Command();
// Messages of the modeless HKL Gen dialog 156.
void HKL_Gen_Handler();

}  // namespace pelv
