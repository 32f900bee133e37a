// Peak fitting of the plot program: the instrumental resolution file's reader, the two
// start-value dialogs (constant wavelength 170, time of flight 178), the two peak models the
// Marquardt fit calls, the fit runs, and the listing and resolution files they write. The
// models and the writers are free functions of the state in state/pelv_peak_fit_state.h (Fit_State,
// Peak_Fit_State, Fit_IRF_Record) and need no window.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "murvlib/murv_pattern_files.h"

namespace pelv {

inline constexpr int32_t CW_Fit_Dialog_Id = 170;
inline constexpr int32_t TOF_Fit_Dialog_Id = 178;

// Reads name + ".irf" into fit_irf; error 1 (after its error box) when the file cannot be
// opened or its first line read, else 0.
void Load_IRF_File(const std::string& name, int32_t& error);

// The start-value dialogs: status 0 when the fit may run, -1 on Cancel, a refused start or
// a closing error. They fill the parameter list of peak_fit.
void Fit_CW_Peaks_Dialog(int32_t& status);
void Fit_TOF_Peaks_Dialog(int32_t& status);
// par_name of the parameter lists for n_bck background points and n used peaks.
void Set_CW_Fit_Names(int32_t n_bck, int32_t n);
// Tests: called with the dialog's number once it is filled, before it is shown.
std::function<void(int32_t)>& peak_fit_dialog_probe();
void Set_TOF_Fit_Names(int32_t n_bck, int32_t n);

// The models: point iv (1-based; iv = 1 rebuilds the per-peak quantities) at xv, the
// calculated value yc, the refined values a and, when wanted, their derivatives.
void CW_Peaks_Model(int32_t iv, float xv, float& yc, std::span<const float> a, std::optional<std::span<float>> der);
void TOF_Peaks_Model(int32_t iv, float xv, float& yc, std::span<const float> a, std::optional<std::span<float>> der);

// The fit runs on the pattern of slot 1 after their dialog: status 1 when nothing could be
// fitted (after the error box), else 0. The listing goes to the base name + "_pf.out" in the
// current directory.
void Fit_CW_Peaks(const std::string& file_name, murv::Diffraction_Pattern& pattern, int32_t& status,
                  int32_t name_length = 250);
void Fit_TOF_Peaks(const std::string& file_name, murv::Diffraction_Pattern& pattern, int32_t& status,
                   int32_t name_length = 250);

// ---- Output files ----------------------------------------------------------------------

// The file name up to the last "." of the file's own name when that dot is at position 2 or
// later of that name (a folder's dot is none), else the whole trimmed name.
std::string Peak_Fit_Base_Name(std::string_view file_name);
// The listing heads of the start values; each sets n_par and counts n_free (npvar).
void Write_CW_Fit_Head(std::ostream& out, const murv::Diffraction_Pattern& pattern, int32_t n_used);
void Write_TOF_Fit_Head(std::ostream& out, const murv::Diffraction_Pattern& pattern, int32_t n_used);
// The resolution file: its head for n peaks, and one line of a fitted peak at pos with
// width h and mixing eta.
void Write_IRF_Head(std::ostream& out, int32_t n);
void Write_IRF_Line(std::ostream& out, float pos, float h, float eta, float s_l, float d_l);

// A root of f in [x1, x2] by Brent's method in single precision.
float Brent_Root(const std::function<float(float)>& f, float x1, float x2, float tolerance);
// eta - the cubic of q = HL/H; H - the five-term combination of HG and HL.
float TCH_Eta_Residual(float q, float eta);
float TCH_Fwhm_Residual(float hg, float h, float hl);
// The Gaussian and Lorentzian widths of a pseudo-Voigt of width h and mixing eta.
void TCH_Widths(float h, float eta, float& hg, float& hl);

}  // namespace pelv
