// The classic plot program's crystallographic tools: reflection positions (tvm_gen_hkl,
// lsg_mod), the space-group window (tvm_sg), resolution-function curves and resolution
// files (tvm_irf, tvm_irf_file), the molecular-weight calculator (w8_atom, w8_mol) and the
// cell-volume calculator (tvm_vol). State: hkl_gen_module.h, weight_module.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tvm {

// --- reflection positions ----------------------------------------------------------------
void hkl_generation();
void init_hkl_generation_parameters();
void definition_space_groups();
// The parameters dialog; ok 1 when usable parameters were entered.
void get_hkl_generation_parameters(int32_t& ok);
// The metric of the crystal system of hkl_spg_number imposed on hkl_cell and hkl_angles.
void verif_cell_parameters();
// 2theta (degrees) from s = sin(theta)/lambda (1/angstrom) and the wavelength (angstrom).
void calcul_2theta(float s, float lambda, float& tth);

// --- space-group window ------------------------------------------------------------------
// "PCR...": the group of the control file; anything else: the typed dialogue.
void get_spg_info(const std::string& mode);

// --- resolution curves -------------------------------------------------------------------
void fwhm_calculation();
// FWHM (degrees) of the modified Caglioti formula at 2theta (degrees); -0.1 after a negative square.
void caglioti_formula(float two_theta, float& fwhm);
void irf_calculation();
// Gaussian and Lorentzian FWHM at 2theta (degrees) by IRESO (-2, -1, 1); hg -0.1 on failure.
void calcul_hg_hl(float two_theta, float& hg, float& hl);
// Integral breadth of a Voigt function from those of its Gaussian and Lorentzian parts.
void calcul_beta(float beta_g, float beta_l, float& beta);

// --- resolution files --------------------------------------------------------------------
void select_irf_file(const std::string& mode);
void select_ireso_value();
// Reads the file of scroll_name%irf by IRESO; show opens the information window.
void read_irf_file(bool show);
void write_irf_info();
// The numbers of a WAVE line: alpha1, alpha2, ratio_I.
void read_wave(std::string_view text);

// --- calculators -------------------------------------------------------------------------
void molecular_weight();
void definition_data();
void uc_volume();
void get_unit_cell_parameters(int32_t& ok);
void volume_calculation();

// The lines of a text file, without their line ends.
std::vector<std::string> text_file_lines(const std::string& path);

// Binds the routines above in the program's services table.
void bind_processing_services();

}  // namespace tvm
