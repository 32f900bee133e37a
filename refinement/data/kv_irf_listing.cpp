// The resolution block of the main listing: the file and its title, the kind, and what the
// file gave (tables, time-of-flight conversion and shape coefficients with the lists against
// d-spacing, energy-dispersive conversion, or the U ... Z parameters of both wavelengths).
#include <initializer_list>
#include <ostream>
#include <string>

#include "refinement/data/kv_resolution.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"
#include "runtime/format.h"

namespace kv {

namespace {

// These are the values of Uni tested in this listing; any other value is laid out by angle_kind as
// a plain U ... Z block.
constexpr int32_t Uni_Tof = 1, Uni_Energy = 2;

void header(std::ostream& os, int32_t p) {
  const Data_State& d = data();
  const Pattern_Controls& c = pat(p);
  os << " => Instrumental Resolution read from file: " << run().Irf_File_Name(p).trimmed() << '\n';
  os << " => Title of data: " << d.Irf_Title(p).trimmed() << "\n\n";
  fio::write(os, "(a,i4,a,i4)", " => The resolution function is IRESOL:", c.Res, " for profile function #", c.Npr);
  os << "    Input resolution parameters:\n";
}

// The energy-dispersive conversion; the table kinds put the " |" and formula texts on lines of
// their own, the other kinds on the value lines.
void energy_lines(std::ostream& os, int32_t p, bool own_lines) {
  const Data_State& d = data();
  os << " => The resolution function is for Energy Dispersive mode\n";
  // With own_lines the three values take six lines, since each text after a value starts a new
  // one; without it they take three.
  const char* sep = own_lines ? "\n" : "";
  const char* formula = own_lines ? "  > En(k)= Zero-inst + StE1-inst * S + StE2-inst * S^2"
                                  : "  > En = Zero-inst + StE1_inst * S + StE2_inst * S^2";
  os << fio::line("(a,f10.5)", " =>    Zero-inst: ", d.Zero_i(p)) << sep << " |\n";
  os << fio::line("(a,f10.5)", " =>    StE1-inst: ", d.Dtt1_i(p)) << sep << formula << '\n';
  os << fio::line("(a,f10.5)", " =>    StE2-inst: ", d.Dtt2_i(p)) << sep << " |\n";
}

// Serves Res 4 and Res 8, which share the position, Gaussian and Lorentzian columns; Res 8 adds
// the S_L and D_L columns. The energy conversion comes first because Write_Irf_Listing picks this
// layout before it looks at Uni. With Irf_Npts at 0 the column heading still appears, with no rows
// under it.
void table_kind(std::ostream& os, int32_t p) {
  const Data_State& d = data();
  const Pattern_Controls& c = pat(p);
  if (c.Uni == Uni_Energy) energy_lines(os, p, true);
  if (c.Res == 8) {
    os << "\n   2-Theta/Energy    Gaussian-HW   Lorentzian-HW      S_L(ins)    D_L(ins)\n\n";
    for (int32_t i = 1; i <= d.Irf_Npts(p); ++i)
      fio::write(os, "(f12.4,4(2x,f12.6))", d.Irf_Pos(i, p), d.Irf_Sig(i, p), d.Irf_Gam(i, p), d.Irf_SL(i, p),
                 d.Irf_DL(i, p));
  } else {
    os << "\n   2-Theta/Energy    Gaussian-HW   Lorentzian-HW\n\n";
    for (int32_t i = 1; i <= d.Irf_Npts(p); ++i)
      fio::write(os, "(f12.4,4x,f12.6,3x,f12.6)", d.Irf_Pos(i, p), d.Irf_Sig(i, p), d.Irf_Gam(i, p));
  }
  os << " \n";
}

// Prints the values held at the moment of the call. For Res 5 tof_kind calls it before the
// zeroing, so the listing still shows the coefficients that a sigma/gamma list then replaces.
void sigma_gamma_lines(std::ostream& os, int32_t p) {
  const Data_State& d = data();
  os << "\n        Sig2_i        Sig1_i        Sig0_i\n";
  fio::write(os, "(3f14.5)", d.Sig2_i(p), d.Sig1_i(p), d.Sig0_i(p));
  os << "\n      Gamma2_i      Gamma1_i      Gamma0_i\n";
  fio::write(os, "(3f14.5)", d.Gamma2_i(p), d.Gamma1_i(p), d.Gamma0_i(p));
}

// The values go out in the order of the heading, both index 0 terms before both index 1 terms, so
// heading and argument list must be changed together.
void alpha_beta_lines(std::ostream& os, int32_t p) {
  const Data_State& d = data();
  os << "\n      Alpha0_i       Beta0_i       Alpha1_i      Beta1_i\n";
  fio::write(os, "(4f14.5)", d.Alpha0_i(p), d.Beta0_i(p), d.Alpha1_i(p), d.Beta1_i(p));
  os << '\n';
}

using IrfColumn = Mat<float, N_IRF_ROWS, NPATT>;

// One list against d-spacing as the listing shows it: its title and column heading, the
// columns beside the d-spacing, and the two closing lines.
struct ListedList {
  const char* title;
  const char* heading;
  // Whole matrices, indexed (row, pattern) by list_block. The initializer_list does not own its
  // pointers: their array lasts until the end of the list_block call that tof_lists makes, so a
  // copy of this member must not be kept longer.
  std::initializer_list<const IrfColumn*> columns;
  const char* zeroed;
  const char* interpolated;
};

void list_block(std::ostream& os, int32_t p, const ListedList& l) {
  const Data_State& d = data();
  os << '\n' << l.title << '\n' << l.heading << '\n';
  // The repeat count follows the number of columns: two columns give "(f19.5,2(2x,f14.6))", a row
  // of 19 + 2 * 16 = 51 characters, and five give 99. The headings are fixed texts and have to be
  // kept in line with these widths by hand.
  const std::string fmt = "(f19.5," + std::to_string(l.columns.size()) + "(2x,f14.6))";
  for (int32_t i = 1; i <= d.Irf_Npts(p); ++i) {
    // A fresh row for each point, holding the d-spacing and then one item per column, which is
    // just what the format above takes.
    fio::OutItems row;
    fio::add_item(row, d.Irf_Pos(i, p));
    for (const IrfColumn* c : l.columns) fio::add_item(row, (*c)(i, p));
    fio::write_items(os, fio::format(fmt), row);
  }
  os << " \n" << l.zeroed << '\n' << l.interpolated << '\n';
}

// The lists in force for Res 5 (their replaced coefficients already zeroed), or the
// alpha/beta coefficients when there is none.
void tof_lists(std::ostream& os, int32_t p) {
  const Data_State& d = data();
  // The case of both lists has to be tested first, as either single test below would also accept
  // it and drop the other list's columns. Only this case prints the shift column.
  if (d.Irf_List_AlfBet(p) && d.Irf_List_SigGam(p)) {
    list_block(os, p,
               {"      Variation of sigma, gamma, alpha, beta and shift parameters with d-spacing:",
                "          d-spacing           Sigma          Gamma           Alpha           Beta       Shift(us)",
                {&d.Irf_Sig, &d.Irf_Gam, &d.Irf_Alf, &d.Irf_Bet, &d.Irf_Shift},
                "  The instrumental coefficients: sig_i,gamma_i, alpha_i and beta_i have been put to zero! ",
                "  The calculation of the instrumental parameters are done by interpolating the above  values for "
                "each reflection"});
  } else if (d.Irf_List_AlfBet(p)) {
    list_block(os, p,
               {"      Variation of alpha and beta decay parameters with d-spacing:",
                "          d-spacing          Alpha            Beta", {&d.Irf_Alf, &d.Irf_Bet},
                "  The instrumental coefficients: Alfa0_i, Beta0_i, Alfa1_i & Beta1_i have been put to zero! ",
                "  The calculation of the instrumental Alpha and Beta are done by interpolating the above  values "
                "for each reflection"});
  } else if (d.Irf_List_SigGam(p)) {
    list_block(os, p,
               {"      Variation of Sigma and Gamma FWHM parameters with d-spacing:",
                "          d-spacing          Sigma            Gamma", {&d.Irf_Sig, &d.Irf_Gam},
                "  The instrumental coefficients: sig_i and gamma_i have been put to zero! ",
                "  The calculation of the instrumental Sigma and Gamma are done by interpolating the above  values "
                "for each reflection"});
  } else {
    // Without an alpha/beta list zero_irf_replaced_coefficients leaves these four alone, so they
    // are still the coefficients in force.
    alpha_beta_lines(os, p);
  }
}

// Res 5 and Res 6 have their own layouts; for another Res only the time-of-flight range can
// appear.
void tof_kind(std::ostream& os, int32_t p) {
  const Data_State& d = data();
  const Pattern_Controls& c = pat(p);
  if (c.Res == 5) {
    os << "\n        Dtt1_i       Dtt2_i     TwoThetaBank      Zero_i\n";
    fio::write(os, "(4f14.5)", d.Dtt1_i(p), d.Dtt2_i(p), d.Irf_Two_Theta(p), d.Zero_i(p));
    sigma_gamma_lines(os, p);
    // For Npr 7 neither the lists nor the alpha/beta coefficients are shown, and this path does
    // not zero anything.
    if (c.Npr != 7) {
      if (c.Npr == 13) os << "\n      Alpha0_i       Beta0_i       Alpha1_i      Kappa_i\n";
      // This changes the stored coefficients, not just the text. It must stay after
      // sigma_gamma_lines, which shows them before replacement, and before tof_lists, whose
      // closing lines say that they have been put to zero.
      zero_irf_replaced_coefficients(p);
      tof_lists(os, p);
    }
  } else if (c.Res == 6) {
    os << "\n        Dtt1_i  TwoThetaBank\n";
    fio::write(os, "(2f14.5)", d.Dtt1_i(p), d.Irf_Two_Theta(p));
    os << "\n       Dtt1t_i       Dtt2t_i      xcross_i      wcross_i\n";
    fio::write(os, "(4f14.5)", d.Dtt1t_i(p), d.Dtt2t_i(p), d.xcross_i(p), d.wcross_i(p));
    sigma_gamma_lines(os, p);
    alpha_beta_lines(os, p);
    os << "\n     Alpha0t_i      Beta0t_i     Alpha1t_i      Beta1t_i\n";
    fio::write(os, "(4f14.5)", d.Alpha0t_i(p), d.Beta0t_i(p), d.Alpha1t_i(p), d.Beta1t_i(p));
    os << '\n';
  }
  // Printed whatever the Res; the "/" that opens the format leaves a blank line before the text.
  if (d.Irf_Range(p))
    fio::write(os, "(/a,f12.2,a,f12.2,a)", "  => Time of flight limited to the range: [", d.Tof_Min(p), " , ",
               d.Tof_Max(p), "] microseconds");
}

// Also takes the energy-dispersive patterns that have no table, since Write_Irf_Listing sends only
// Uni_Tof elsewhere.
void angle_kind(std::ostream& os, int32_t p) {
  const Data_State& d = data();
  const Pattern_Controls& c = pat(p);
  if (c.Uni == Uni_Energy) {
    energy_lines(os, p, false);
    os << "    The U,V,W parameters correspond to HG^2 = U * En^2 + V * En + W\n";
    os << "    The X,Y,Z parameters correspond to HL = X * En + Y  (Z is not used)\n";
    if (c.Npr == 7) os << "    Strains affect U and Sizes affect W in energy space\n";
  }
  // For Res -1 the column headed Eta-inst shows X_inst and the one headed X-inst shows Y_inst;
  // Z_inst is not listed.
  if (c.Res == -1) {
    os << "\n   U-inst    V-inst     W-inst     Eta-inst    X-inst   \n";
    for (int32_t k = 1; k <= 2; ++k)
      fio::write(os, "(5f11.5)", d.U_inst(k, p), d.V_inst(k, p), d.W_inst(k, p), d.X_inst(k, p), d.Y_inst(k, p));
  } else {
    os << "\n     U-inst     V-inst     W-inst     X-inst     Y-inst     Z-inst\n";
    for (int32_t k = 1; k <= 2; ++k)
      fio::write(os, "(6f11.5)", d.U_inst(k, p), d.V_inst(k, p), d.W_inst(k, p), d.X_inst(k, p), d.Y_inst(k, p),
                 d.Z_inst(k, p));
  }
  os << '\n';
}

}  // namespace

// Clears the coefficients whose place is taken by a list against d-spacing. The two flags act
// independently, so with both set all ten become zero. The flags themselves stay as they are,
// which lets tof_lists choose its layout afterwards, and a second call changes nothing more.
void zero_irf_replaced_coefficients(int32_t p) {
  Data_State& d = data();
  if (pat(p).Res != 5) return;
  if (d.Irf_List_SigGam(p))
    for (auto* v : {&d.Sig2_i, &d.Sig1_i, &d.Sig0_i, &d.Gamma2_i, &d.Gamma1_i, &d.Gamma0_i}) (*v)(p) = 0.0f;
  if (d.Irf_List_AlfBet(p))
    for (auto* v : {&d.Alpha0_i, &d.Beta0_i, &d.Alpha1_i, &d.Beta1_i}) (*v)(p) = 0.0f;
}

void Write_Irf_Listing(int32_t p) {
  fio::Unit* u = run_unit(Unit_Listing);
  // With no writable listing the call does nothing at all, so the zeroing inside tof_kind is not
  // done from here either.
  if (u == nullptr || !u->writable()) return;
  std::ostream& os = u->out();
  header(os, p);
  const Pattern_Controls& c = pat(p);
  // Res is tested before Uni: a table pattern keeps the table layout whatever its Uni.
  if (c.Res == 4 || c.Res == 8) table_kind(os, p);
  else if (c.Uni == Uni_Tof) tof_kind(os, p);
  else angle_kind(os, p);
}

}  // namespace kv
