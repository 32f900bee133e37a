// The atom blocks of the per-cycle results listing: position, displacement and occupancy of
// every atom with the ATOM and SIGM records, the displacement waves of modulated phases, the
// anisotropic betas (with the principal axes) or the internal coordinates of rigid bodies,
// and the form-factor coefficients of aspherical and multipolar atoms.
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "refinement/listings/kv_listing_detail.h"
#include "refinement/listings/kv_listing_state.h"
#include "refinement/listings/kv_results.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"

namespace kv::listing_detail {

namespace {

// Returns a reference into the stored parameters, so anything printed after the update step shows
// the already shifted value.
float& value(int32_t i, int32_t k) { return params().Atom_Values(i, k); }
// Shift and sigma are kept by slot, not by atom, and each update overwrites them. An atom must
// therefore be printed before the next atom is updated.
float shift(int32_t k) { return listing().Cur_Shift(k); }
float sig(int32_t k) { return listing().Cur_Sigma(k); }

// Hands the slot's value, parameter number and multiplier to the common update step. No guard is
// passed, so a large shift is not rejected here and the result can be ignored.
void update(int32_t i, int32_t k, float R, bool cap) {
  Param_State& pr = params();
  update_quantity(pr.Atom_Values(i, k), pr.Atom_Numbers(i, k), pr.Atom_Codes(i, k), R, k, cap);
}

// value, shift, sigma of slot k of atom i, each times f.
void triple(fio::Items& it, int32_t i, int32_t k, double f = 1.0) {
  // A factor of exactly 1 sends the stored floats unchanged; any other factor does the product in
  // double. The stored value is never scaled.
  if (f == 1.0)
    it << value(i, k) << shift(k) << sig(k);
  else
    it << double(value(i, k)) * f << double(shift(k)) * f << double(sig(k)) * f;
}

bool rigid(int32_t phase) { return std::abs(ph(phase).Jbt) == 4; }

}  // namespace

// Called once for the main listing and once for the summary, under separate flags. The column
// order must follow that of the rows printed by list_atom_block, including the second line for
// rigid bodies.
void write_atom_headers(const PhasePass& pp, bool main_listing) {
  if (main_listing) {
    if (rigid(pp.ph))
      out("(a,/,/,2a,/,3a,/)", " => New parameters, shifts, and standard deviations",
          " Atom        x1     dx1     sx1       y2     dy2     sy2       ",
          "z3     dz3     sz3       b4     db4     sb4     o5     do5     so5",
          "          Thet7     dP7     sT7     Phi8     dP8     sP8");
    else
      out("(a,/,/,3a,/)", " => New parameters, shifts, and standard deviations",
          " Atom        x       dx      sx       y       dy      sy       ", "z       dz      sz       B       dB      sB",
          "      occ.    docc.   socc.");
    return;
  }
  if (rigid(pp.ph)) {
    sum("(/,a,/)", "   ==> ATOM PARAMETERS (Rigid Body description) :");
    sum("(a)", "  Name      x1      sx1     y2    sy2      z3    sz3     b4  sb4    o5   so5   Mult");
    sum("(a)", "            Thet7   sT7    Phi8   sP8");
  } else {
    sum("(/,a,/)", " ==> ATOM PARAMETERS:");
    sum("(a)", "  Name      x     sx       y     sy       z      sz      B   sB   occ. socc.  Mult");
  }
}

// Each atom is updated first and then printed from the slot-wise shift and sigma. The updates do
// not depend on the print flags.
void list_atom_block(const PhasePass& pp) {
  const Phase_Controls& c = ph(pp.ph);
  const ListingState& ls = listing();
  const float R = runc().R_at;
  // Slots 6 to 8 are updated only in a non-magnetic phase and with at least one refined pattern;
  // otherwise this block stops at the occupancy in slot 5.
  const int32_t n = (!pp.magnetic && pp.any_refined_pattern) ? 8 : 5;
  for (int32_t i = pp.offset + 1; i <= pp.offset + c.Nat; ++i) {
    const Atom_Record& at = atom(i);
    for (int32_t k = 1; k <= n; ++k) update(i, k, R, true);
    // These records carry the plain stored values without the layer multipliers, unlike the two
    // listings, which scale slots 1 to 3.
    if (pp.final && pp.structure && pp.rpa > 0) {
      rpa("(a,a,5f10.5,2i3,i5)", "ATOM ", at.Atom_Label, value(i, 1), value(i, 2), value(i, 3), value(i, 4),
          value(i, 5), at.In, at.Fin, at.Spc);
      rpa("(a,5f10.5)", "SIGM     ", sig(1), sig(2), sig(3), sig(4), sig(5));
    }
    if (pp.out) {
      fio::Items it;
      it << at.Atom_Label;
      for (int32_t k = 1; k <= 3; ++k) triple(it, i, k, ls.Layer_Mult(k));
      triple(it, i, 4);
      triple(it, i, 5);
      out("(1x,a,2x,5(3f8.5,1x))", it);
      // A rigid phase has Jbt of 4 or -4 and so is never magnetic. Together with a refined pattern
      // this means slots 7 and 8 were updated just above and their shifts belong to this atom.
      if (rigid(pp.ph) && pp.any_refined_pattern) {
        fio::Items r;
        // With Vek of 1 or more the two angles are listed in degrees with three decimals, so a
        // stored 1.5708 appears as about 90.000. Otherwise the stored numbers appear with five
        // decimals.
        const bool deg = at.Vek >= 1;
        triple(r, i, 7, deg ? Deg_Per_Rad : 1.0);
        triple(r, i, 8, deg ? Deg_Per_Rad : 1.0);
        out(deg ? "(1x,8x,2(3f8.3,1x))" : "(1x,8x,2(3f8.5,1x))", r);
      }
    }
    if (pp.final && pp.structure) {
      fio::Items it;
      it << at.Atom_Label;
      // The sigma is written in units of the last printed decimal. The value has five decimals,
      // hence the factor 100000: a sigma of 0.00123 becomes 123 in the brackets. The layer
      // multiplier applies to both.
      for (int32_t k = 1; k <= 3; ++k) {
        const float f = ls.Layer_Mult(k);
        it << value(i, k) * f << sigma_int(100000.0f * sig(k) * f);
      }
      // Displacement and occupancy have three decimals, so the factor is 1000 here: a sigma of
      // 0.012 is written as 12.
      for (int32_t k = 4; k <= 5; ++k) it << value(i, k) << sigma_int(1000.0f * sig(k));
      it << at.Mult;
      sum("(1x,a,1x,3(f8.5,'(',i4,') '),2(f6.3,'(',i3,') '),i4)", it);
    }
    if (pp.final && rigid(pp.ph)) {
      // The factor again follows the decimals of the value: five for plain numbers, three for
      // degrees. In the degree branch the cast drops the fraction, so 114.59 is written as 114.
      if (at.Vek < 1)
        sum("(a,2(f8.5,a,i4,a))", "        ", value(i, 7), "(", sigma_int(100000.0f * sig(7)), ") ", value(i, 8), "(",
            sigma_int(100000.0f * sig(8)), ") ");
      else
        sum("(a,2(f8.3,a,i4,a))", "        ", double(value(i, 7)) * Deg_Per_Rad, "(",
            int32_t(Mdeg_Per_Rad * double(sig(7))), ") ", double(value(i, 8)) * Deg_Per_Rad, "(",
            int32_t(Mdeg_Per_Rad * double(sig(8))), ") ");
    }
  }
}

// Each wave takes seven consecutive slots from 7w + 12: wave 1 uses 19 to 25 and wave 2 uses 26 to
// 32. Within a wave come three real components, three imaginary ones and the phase.
void write_wave_block(const PhasePass& pp) {
  const Phase_Controls& c = ph(pp.ph);
  const float R = runc().R_at;
  if (pp.out) {
    out("(/,/,a,/,/,a)", " => Atomic Displacement parameters, shifts, and standard deviations",
        " Atom      Dx     dDx    sDx     Dy     dDy    sDy     Dz     dDz    sDz         DPhas  dDPhas sDPhas");
  }
  if (pp.final) {
    sum("(/,a,/,/,a,/)", " ==> Atomic Displacement parameters:",
        "  Name     Dx    sDx    Dy    sDy    Dz    sDz    sD     DPhas   sDPhas");
  }
  ListingState& ls = listing();
  for (int32_t i = pp.offset + 1; i <= pp.offset + c.Nat; ++i) {
    const Atom_Record& at = atom(i);
    const int32_t nk = std::min(at.Nki, N_DEP_WAVES);
    // An atom without waves still gets one printed row, because the print loop runs at least once.
    // Nothing is updated for it, so shifts and sigmas are zeroed here; otherwise the row would
    // show those of an earlier atom.
    if (nk == 0)
      for (int32_t k = 19; k <= 25; ++k) ls.Cur_Shift(k) = ls.Cur_Sigma(k) = 0.0f;
    // All waves of the atom are updated before the first is printed. This works because no two
    // waves share a slot, so their shifts and sigmas stay side by side.
    for (int32_t w = 1; w <= nk; ++w)
      for (int32_t k = 7 * w + 12; k <= 7 * w + 18; ++k) update(i, k, R, true);
    for (int32_t w = 1; w <= std::max(nk, 1); ++w) {
      const int32_t s = 7 * w + 12;
      if (pp.out) {
        fio::Items re, im;
        for (int32_t k = s; k <= s + 2; ++k) triple(re, i, k);
        for (int32_t k = s + 3; k <= s + 6; ++k) triple(im, i, k);
        // In the main listing the atom label stands only on the first wave; later waves are
        // indented instead. The summary repeats the label for each wave.
        if (w == 1) {
          out("(1x,a,2x,3(3f8.5,1x))", at.Atom_Label, re);
          out("(1x,a,2x,4(3f8.5,1x),a)", "    ", im, "  <-- imaginary component+phase");
        } else {
          out("(a,3(3f8.5,1x))", "         ", re);
          out("(a,4(3f8.5,1x),a)", "         ", im, "  <-- imaginary component+phase");
        }
      }
      if (pp.final) {
        fio::Items re, im;
        for (int32_t k = s; k <= s + 2; ++k) re << value(i, k) << sigma_int(100000.0f * sig(k));
        for (int32_t k = s + 3; k <= s + 6; ++k) im << value(i, k) << sigma_int(100000.0f * sig(k));
        sum("(1x,a,2x,3(f8.5,'(',i4,') '))", at.Atom_Label, re);
        sum("(1x,a,2x,4(f8.5,'(',i4,') '),a)", w == 1 ? "      " : "    ", im, " <-- imaginary components");
      }
    }
  }
}

// Handles two slot layouts: rigid bodies use 9 to 15 for internal coordinates, origin and chi,
// other atoms use 13 to 18 for the betas. Both are relaxed by R_an, not by the R_at of the
// positions, and their sigmas are not capped.
void write_aniso_block(const PhasePass& pp) {
  const Phase_Controls& c = ph(pp.ph);
  ListingState& ls = listing();
  const float R = runc().R_an;
  const bool rb = rigid(pp.ph);
  if (pp.any_refined_pattern) {
    if (rb) {
      if (pp.out)
        out("(/,2a,/,2a,/,a,/)", " Atom        r9       dr9       sr9",
            "     the10      dt10      st10     phi11      dP11      sP11",
            "           Xo12      dX12      sX12      Yo13      dY13      sY13", "      Zo14      dZ14      sZ14",
            "          Chi15      dC15      sC15");
      if (pp.final)
        sum("(/,a,/,/,a,/,a,/)", " =>  Rigid Body parameters (internal coordinates, Xo,Yo,Zo and CHI_RGB):",
            " Name     r9     the10     phi11      Xo12      Yo13      Zo14     Chi15",
            "         sr9      sr10      sp11      sX12      sY13      sZ14      sC15");
    } else {
      if (pp.out)
        out("(/,2a,/,2a)", " Atom         B11      DB11      SB11       B22      DB22",
            "      SB22       B33      DB33      SB33", "              B12      DB12      ",
            "SB12       B13      DB13      SB13       B23      DB23      SB23");
      if (pp.final)
        sum("(/,a,/,/,a,/,a,/)", " =>   Anisotropic Betas*1E04", " Name        B11     B22     B33     B12     B13     B23  ",
            "            sB11    sB22    sB33    sB12    sB13    sB23  ");
    }
  }
  for (int32_t i = pp.offset + 1; i <= pp.offset + c.Nat; ++i) {
    const Atom_Record& at = atom(i);
    if (rb) {
      for (int32_t k = 9; k <= 15; ++k) update(i, k, R, false);
      const bool deg = at.Vek >= 1;
      // Which of theta and phi are angles, by the kind of internal coordinates.
      const bool th_deg = deg && at.Mag != 1, phi_deg = deg && (at.Mag == 0 || at.Mag == 3);
      // Chi follows Vek alone, while theta and phi also depend on Mag. With Vek = 1, Mag = 2 gives
      // theta in degrees and phi as stored, Mag = 1 leaves both as stored, and Mag = 0 or 3
      // converts both.
      const double ft = th_deg ? Deg_Per_Rad : 1.0, fp = phi_deg ? Deg_Per_Rad : 1.0, fc = deg ? Deg_Per_Rad : 1.0;
      const auto& L = ls.Layer_Mult;
      if (pp.out) {
        fio::Items it;
        it << at.Atom_Label;
        triple(it, i, 9);
        // The mixed format matches this order: slot 9 with six decimals, slots 10 and 11 with
        // three, slots 12 to 14 with six on the next line, then chi with three. Moving a slot
        // means changing the format too.
        if (deg) {
          triple(it, i, 10, ft);
          triple(it, i, 11, fp);
          // Slots 12, 13 and 14 are the x, y and z of the origin, so k - 11 picks layer multiplier
          // 1, 2 or 3.
          for (int32_t k = 12; k <= 14; ++k) triple(it, i, k, L(k - 11));
          triple(it, i, 15, fc);
          out("(1x,a,3f10.6,6f10.3,/,7x,9f10.6,/,7x,3f10.3,6f10.6,/,7x,9f10.6)", it);
        } else {
          for (int32_t k = 10; k <= 15; ++k) triple(it, i, k);
          out("(1x,a,9f10.6,/,7x,9f10.6,/,7x,9f10.6,/,7x,9f10.6)", it);
        }
      }
      if (pp.final) {
        fio::Items it;
        it << at.Atom_Label;
        // The two summary forms order their 14 numbers differently: without degrees, seven values
        // and then seven sigmas; with degrees, each value followed by its own sigma.
        if (!deg) {
          for (int32_t k = 9; k <= 11; ++k) it << value(i, k);
          for (int32_t k = 12; k <= 14; ++k) it << value(i, k) * L(k - 11);
          it << value(i, 15);
          for (int32_t k = 9; k <= 11; ++k) it << sig(k);
          for (int32_t k = 12; k <= 14; ++k) it << sig(k) * L(k - 11);
          it << sig(15);
          sum("(1x,a,6(1x,f9.5),/,7x,8(1x,f9.5))", it);
        } else {
          it << value(i, 9) << sig(9) << double(value(i, 10)) * ft << double(sig(10)) * ft
             << double(value(i, 11)) * fp << double(sig(11)) * fp;
          for (int32_t k = 12; k <= 14; ++k) it << value(i, k) * L(k - 11) << sig(k) * L(k - 11);
          it << double(value(i, 15)) * fc << double(sig(15)) * fc;
          sum("(1x,a,2(1x,f9.5),4(1x,f9.3),/,7x,6(1x,f9.5),2(1x,f9.3))", it);
        }
      }
      // The beta code below must not run for a rigid body: its slots 13 to 15 hold Yo, Zo and chi,
      // which would be shifted a second time and printed as betas.
      continue;
    }
    for (int32_t k = 13; k <= 18; ++k) update(i, k, R, false);
    if (pp.out) {
      fio::Items it;
      it << at.Atom_Label;
      for (int32_t k = 13; k <= 18; ++k) triple(it, i, k);
      out("(1x,a,9f10.6,/,7x,9f10.6)", it);
    }
    if (pp.final) {
      // The betas are listed times 10000, so 0.0123 appears as 123.0. Beta_E4 and SBeta_E4 hold
      // only the latest atom.
      for (int32_t j = 1; j <= 6; ++j) {
        ls.Beta_E4(j) = value(i, 12 + j) * 10000.0f;
        ls.SBeta_E4(j) = sig(12 + j) * 10000.0f;
      }
      fio::Items it;
      it << at.Atom_Label;
      for (int32_t j = 1; j <= 6; ++j) it << ls.Beta_E4(j);
      for (int32_t j = 1; j <= 6; ++j) it << ls.SBeta_E4(j);
      sum("(1x,a,1x,6f8.1,/,8x,6f8.1)", it);
      // Write_U_Eigen expects the betas already multiplied by 10000 and in the order 11, 22, 33,
      // 12, 13, 23, which is the order of slots 13 to 18.
      const std::array<float, 6> b{ls.Beta_E4(1), ls.Beta_E4(2), ls.Beta_E4(3),
                                   ls.Beta_E4(4), ls.Beta_E4(5), ls.Beta_E4(6)};
      Write_U_Eigen(pp.ph, b);
    }
  }
}

// Updates and lists the atoms with N_t of 4 or more; the others are neither shifted nor printed
// here. It also runs on quiet cycles, when only the updates take effect.
void write_form_factor_block(const PhasePass& pp) {
  const Phase_Controls& c = ph(pp.ph);
  const float R = runc().R_an;
  if (pp.out) {
    out("(/,1x,a,/)", "=>", "Form-Factor Parameters and ADPs:");
    out("(/,1x,a)", "Atom      f1,3..     df1,3..     sf1,3..      f2,4..     df2,4..     sf2,4..");
    out("(/,1x,a,/)", "Atom      beta11    dbeta11    sbeta11   .... beta23    dbeta23      sbeta23");
  }
  if (pp.final) {
    sum("(/,1x,a,a,/)", "=>", "Form-Factor Parameters and ADPs:");
    sum("(a)", "Atom        f1        f2        f3        f4        f5        f6        f7");
    sum("(a)", "           sf1       sf2       sf3       sf4       sf5       sf6       sf7");
    sum("(a)", "            f8        f9       f10       f11       f12       f13       f14");
    sum("(a)", "           sf8       sf9      sf10      sf11      sf12      sf13      sf14");
    sum("(a)", "         bet11     bet22     bet33     bet12     bet13     bet23");
    sum("(a)", "        sbet11    sbet22    sbet33    sbet12    sbet13    sbet23");
  }
  Param_State& pr = params();
  for (int32_t i = pp.offset + 1; i <= pp.offset + c.Nat; ++i) {
    const Atom_Record& at = atom(i);
    if (at.N_t < 4) continue;
    for (int32_t k = 13; k <= 50; ++k) {
      // The guard of 10 makes the update step refuse a larger shift: one of 12.5 is set to 0, its
      // sigma too, and the value stays. A false result is the normal case and skips the messages.
      // They are issued once for each refused slot, even when the cycle is not printed.
      if (!update_quantity(pr.Atom_Values(i, k), pr.Atom_Numbers(i, k), pr.Atom_Codes(i, k), R, k, false, 10.0f))
        continue;
      Write_Message_Line(" Warning! A form-factor parameter is undergoing a crazy variation!");
      Write_Message_Line(" Program is fixing such parameter to its previous value! ");
      out("(/,a,/,a)", " ----> Warning! Some form-factor parameter is undergoing a crazy variation!",
          "       Program is fixing such parameter to its previous value (s.d. unreliable)");
    }
    // Only the first four characters decide the type, so trailing text in Typ does not matter.
    const std::string type(at.Typ.view().substr(0, 4));
    auto triples = [&](int32_t k0, int32_t k1) {
      fio::Items it;
      for (int32_t k = k0; k <= k1; ++k) triple(it, i, k);
      return it;
    };
    // Groups the slots for the summary, up to seven values followed by their sigmas. Slots 19 to
    // 32 give two full groups; 33 to 50 give 33 to 39, 40 to 46 and a short 47 to 50, which is why
    // that format ends with two lines of four.
    auto pairs_by_seven = [&](int32_t k0, int32_t k1) {
      fio::Items it;
      for (int32_t s = k0; s <= k1; s += 7) {
        const int32_t e = std::min(s + 6, k1);
        for (int32_t k = s; k <= e; ++k) it << value(i, k);
        for (int32_t k = s; k <= e; ++k) it << sig(k);
      }
      return it;
    };
    if (pp.out) out("(1x,a,6f12.6,/,6(7x,6f12.6,/))", at.Atom_Label, triples(13, 32));
    if (pp.final) sum("(1x,a,7(1x,f9.5),/,3(7x,7(1x,f9.5),/))", at.Atom_Label, pairs_by_seven(19, 32));
    // Only this type lists slots 33 to 50, although the loop above updates them for every atom
    // that gets here. The 18 triples fill nine lines of six numbers.
    if (type == "MULT") {
      if (pp.out) out("(9(5x,6f12.6,/))", triples(33, 50));
      if (pp.final) sum("(4(5x,7(1x,f9.5),/),2(5x,4(1x,f9.5),/))", pairs_by_seven(33, 50));
    }
    // For N_t = 5 the betas are listed again on their own, as stored and without the factor 10000
    // used in the anisotropic block.
    if (at.N_t == 5) {
      fio::Items it;
      for (int32_t k = 13; k <= 18; ++k) it << value(i, k);
      for (int32_t k = 13; k <= 18; ++k) it << sig(k);
      if (pp.out) out("(1x,a,6f12.6,/,6(7x,6f12.6,/))", at.Atom_Label, triples(13, 18));
      if (pp.final) sum("(1x,a,6(1x,f9.5),/,3(5x,6(1x,f9.5),/))", at.Atom_Label, it);
    }
    // The moment is slot 19, or slots 19 and 21 added for "MULT". There the sigmas are added
    // directly, not in quadrature: 1.2 and 0.3 with sigmas 0.02 and 0.01 give 1.5 +/- 0.03. Other
    // types print no moment line.
    float moment = 0.0f, msig = 0.0f;
    bool bears = true;
    if (type == "DIPO" || type == "DISP" || type == "HXAP" || type == "QUAD") {
      moment = value(i, 19), msig = sig(19);
    } else if (type == "MULT") {
      moment = value(i, 19) + value(i, 21), msig = sig(19) + sig(21);
    } else {
      bears = false;
    }
    if (bears) {
      if (pp.out) out("(8x,a,f10.4,a,f10.4,a,/)", "Magnetic Moment: ", moment, " (+/- ", msig, ") Bohr magnetons");
      if (pp.final) sum("(8x,a,f10.4,a,f10.4,a,/)", "Magnetic Moment: ", moment, " (+/- ", msig, ") Bohr magnetons");
    }
  }
}

}  // namespace kv::listing_detail
