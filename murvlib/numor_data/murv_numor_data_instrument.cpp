// The current instrument: its setting matrix and efficiencies, the UB matrix in use and the
// two built-in diffractometers.
#include <cmath>

#include "murvlib/murv_math_3d.h"
#include "murvlib/numor_data/murv_numor_data_detail.h"

namespace murv {
using namespace numor_detail;

fio::Mat3f Instrument_Def::setting() const { return fio::Mat3f::from_columns(E1, E2, E3); }

// Inverse of setting(): the columns, numbered from 1, go back into the three vectors, so a matrix
// stored here is returned unchanged.
void Instrument_Def::set_setting(const fio::Mat3f& s) {
  E1 = s.column(1);
  E2 = s.column(2);
  E3 = s.column(3);
}

// Earlier efficiencies are dropped, even when the extents stay the same. The horizontal pixel is
// the first index, so one column of the array is one detector row.
void Instrument_Def::allocate_alphas(int32_t horizontal, int32_t vertical, float value) {
  Alphas.deallocate();
  Alphas.allocate_extents({horizontal, vertical});
  Alphas.fill(value);
}

// Takes the UB matrix without the setting applied, since the product is formed here; passing an
// already multiplied matrix would apply the setting twice. A null setting means identity.
void Set_UB_Matrix(float wave, const fio::Mat3f& ub, const fio::Mat3f* setting) {
  numor_error.clear();
  const fio::Mat3f s = setting ? *setting : fio::Mat3f::identity();
  const fio::Mat3f m = s * ub;
  // The bound is absolute, not relative to the size of the elements: with an identity setting, a
  // diagonal matrix of 0.02 has determinant 8e-6 and is refused. The test comes before the first
  // assignment, so a refused matrix leaves the previous orientation whole.
  if (std::fabs(determ_a_r(m)) < 1.0e-5f) {
    fail("Singular UB or Setting Matrix");
    return;
  }
  Current_Orient.wave = wave;
  Current_Orient.ub = m;
  Current_Orient.ub_inv = invert_sp(m);
  Current_Orient.conv = s;
  Current_Orient.orient_set = true;
}

namespace {

// The UB matrix both built-in diffractometers start with, row by row.
constexpr fio::Mat3f default_ub = fio::Mat3f::from_rows({{{-0.0989455f, 0.0045075f, -0.1588914f},
                                                          {0.0671905f, -0.1487497f, -0.0460609f},
                                                          {-0.1005396f, -0.0642365f, 0.0607861f}}});

// Has to run before the set_motor calls, whose names and limits it would otherwise wipe.
void clear_motors_and_offsets(Instrument_Def& ins) {
  ins.Det_Offsets = {};
  ins.Disp_Offsets = {};
  ins.Disp_Limits.fill(0.0f);
  ins.Ang_Limits.fill(0.0f);
  for (auto& n : ins.Ang_Names) n = "";
  for (auto& n : ins.Disp_Names) n = "";
  ins.set_setting(fio::Mat3f::identity());
}

// Motors are numbered from 1: the name array needs j - 1, while the limits table takes j itself,
// with the minimum in column 1 and the maximum in column 2.
void set_motor(Instrument_Def& ins, int32_t j, std::string_view name, float low, float high) {
  ins.Ang_Names[std::size_t(j - 1)] = name;
  ins.Ang_Limits(j, 1) = low;
  ins.Ang_Limits(j, 2) = high;
}

// What the two diffractometers share: frame, units, detector kind and motors 2 to 4.
void set_common_fields(Instrument_Def& ins) {
  ins.Bl_Frame = "z-up";
  ins.Dist_Units = "mm";
  ins.Angl_Units = "deg";
  ins.Det_Type = "Flat_rect";
  ins.Ipsd = 2;
  // Motor 1 is counted here but set by the Laue or four-circle function, as its name and range
  // differ: Gamma up to 175, 2Theta up to 130.
  ins.Num_Ang = 4;
  ins.Num_Disp = 0;
  ins.Dist_Det = 488.0f;
  set_motor(ins, 2, "Omega", 1.0f, 49.0f);
  set_motor(ins, 3, "Chi", 77.0f, 202.0f);
  set_motor(ins, 4, "Phi", -180.0f, 180.0f);
}

void set_laue_fields(Instrument_Def& ins, std::optional<std::array<float, 2>> wave_limits) {
  ins.Info = "Default Laue diffractrometer";
  ins.Name = "LaueDiff";
  ins.Geom = "Laue";
  const std::array<float, 2> w = wave_limits.value_or(std::array<float, 2>{0.7f, 5.5f});
  ins.Wave_Min = w[0];
  ins.Wave_Max = w[1];
  ins.Geom_Code = 3;
  ins.Horiz_Size = 256.0f;
  ins.Vert_Size = 198.0f;
  ins.Anode_Gap = 0.0f;
  ins.Cathode_Gap = 0.0f;
  // Sizes and counts belong together: 256 / 2560 and 198 / 1980 both give 0.1 mm per pixel. Change
  // one with the other.
  ins.Horiz_Pixels = 2560;
  ins.Vert_Pixels = 1980;
  set_motor(ins, 1, "Gamma", 2.0f, 175.0f);
}

void set_four_circle_fields(Instrument_Def& ins) {
  ins.Info = "Default 4-cercles diffractrometer";
  ins.Name = "4C-Diff";
  ins.Geom = "4C-Diff High-Chi, Eulerian cradle";  // cut to its 15 characters
  ins.Geom_Code = 2;
  ins.Horiz_Size = 64.0f;
  ins.Vert_Size = 64.0f;
  ins.Anode_Gap = 2.0f;
  ins.Cathode_Gap = 2.0f;
  // Here 64 / 32 gives pixels of 2 mm.
  ins.Horiz_Pixels = 32;
  ins.Vert_Pixels = 32;
  set_motor(ins, 1, "2Theta", 2.0f, 130.0f);
}

}  // namespace

void Set_Default_Instrument(std::optional<bool> laue, std::optional<std::array<float, 2>> wave_limits) {
  Instrument_Def& ins = Current_Instrument;
  clear_motors_and_offsets(ins);
  set_common_fields(ins);
  if (laue)
    set_laue_fields(ins, wave_limits);
  else
    set_four_circle_fields(ins);
  // Must follow the choice above, which sets the pixel counts: 2560 x 1980 or 32 x 32
  // efficiencies, all 1.
  ins.allocate_alphas(ins.Horiz_Pixels, ins.Vert_Pixels, 1.0f);
  // No setting is passed, which agrees with the identity stored by the reset. The determinant of
  // default_ub is about 0.0043, well above the singular bound, so the flag below is set without
  // testing the module error.
  Set_UB_Matrix(laue ? 2.0f : 0.71f, default_ub);
  Instrument_Set = true;
}

}  // namespace murv
