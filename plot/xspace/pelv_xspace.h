// The abscissa spaces of the plot program: 2theta (degrees), time of flight (microseconds),
// d (angstrom), Q = 2 pi / d and s = 1 / d (inverse angstrom). The present space with its axis
// titles and X space menu marks, the conversions of one profile (every chain goes through d),
// the check that a newly loaded profile can join the loaded ones, the dialogs that ask for
// wavelengths and time-of-flight constants, and the X space command. The state is in
// state/pelv_xspace_state.h (Xspace_State).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "plot/state/pelv_profile_slots_state.h"


namespace pelv {

// The X space menu items.
inline constexpr int32_t Item_Xspace_2Theta = 40042, Item_Xspace_TOF = 40043, Item_Xspace_D = 40017,
                         Item_Xspace_Q = 40089, Item_Xspace_S = 40081, Item_Change_Wavelength = 40087,
                         Item_Change_Dtt = 40088;
// The dialogs.
inline constexpr int32_t Lambda_Dialog = 124, Dtt_Dialog = 134, Lambda_Grid_Dialog = 129, Dtt_Grid_Dialog = 135;

// Records the space word (trailing blanks ignored) in PresentXspace, writes its axis titles
// and sets the X space menu; a word without titles keeps the old titles.
void Set_Axis_Titles(std::string_view word);

// The conversions of one profile: points, ranges, reflection positions and excluded regions.
// Where the map decreases the points are reversed and the region bounds swapped. lambda1 is
// the wavelength of 2theta data; lambda1 and lambda2 are dtt1 and dtt2 of time-of-flight data.
void Convert_2Theta_To_D(murv::Diffraction_Pattern& pat, Profile_Info& info);
void Convert_D_To_2Theta(murv::Diffraction_Pattern& pat, Profile_Info& info);
void Convert_TOF_To_D(murv::Diffraction_Pattern& pat, Profile_Info& info);
void Convert_D_To_TOF(murv::Diffraction_Pattern& pat, Profile_Info& info);
void Convert_D_To_Q(murv::Diffraction_Pattern& pat, Profile_Info& info);
void Convert_Q_To_D(murv::Diffraction_Pattern& pat, Profile_Info& info);
void Convert_D_To_S(murv::Diffraction_Pattern& pat, Profile_Info& info);
void Convert_S_To_D(murv::Diffraction_Pattern& pat, Profile_Info& info);
void Convert_S_To_Q(murv::Diffraction_Pattern& pat, Profile_Info& info);
void Convert_Q_To_S(murv::Diffraction_Pattern& pat, Profile_Info& info);
// Reverses x, y and (when allocated) ycalc over points 1..npts.
void Reverse_Profile_Points(murv::Diffraction_Pattern& pat);

// Whether a newly read profile can join the loaded ones: status 0 and "noerror" when it is
// accepted as it is, status 0 and the message untouched when it was converted into the
// present space, status -1 and the reason when refused. The first profile sets the space.
void Check_Xspace_Merge(murv::Diffraction_Pattern& pat, Profile_Info& info, int32_t& status, std::string& message);
// lambda1 > 0 (wavelength), lambda1 >= 0 (dtt1): status 0; else -1 and the message.
void Check_Lambda_Value(const murv::Diffraction_Pattern& pat, const Profile_Info& info, int32_t& status,
                        std::string& message);
void Check_Dtt1_Value(const murv::Diffraction_Pattern& pat, const Profile_Info& info, int32_t& status,
                      std::string& message);

// Before a conversion from 2theta (time of flight): when a loaded profile has a wavelength
// <= 0 (a dtt1 < 0), the grid dialog asks for the constants of all profiles. status -1 with
// the message after Cancel or when a constant is still invalid after OK; else 0.
void Set_Lambda_Dialog(int32_t& status, std::string& message);
void Set_Dtt_Dialog(int32_t& status, std::string& message);
// The Change commands: the grid dialog, whose values are stored on OK (status 0; -1 after
// Cancel); nothing is tested or converted.
void Change_Wavelength(int32_t& status);
void Change_Dtt(int32_t& status);

// The X space command: converts every loaded profile to the target ("2theta", "TOF",
// "d-space", "q-space", "s-space"). status 0 on success (the message is left as it was),
// else -1 with the reason.
void Convert_Xspace(std::string_view target, int32_t& status, std::string& message);

}  // namespace pelv
