// The heading of a phase in the run conditions and its lines in each pattern it contributes
// to: different job and data type, integrated observations, the layered-structure and model
// descriptions, the magnetic domains, profile matching with the rule on the reflection
// source, the profile function and the preferred-orientation vector; then the phase data:
// counts, operators and space group, and the symmetry-file block.
#include <cstdlib>
#include <string>

#include "murvlib/murv_crystallographic_symmetry.h"  // write_spacegroup
#include "murvlib/prof_finger.h"                     // init_prof_val and its filled mark
#include "refinement/control_file/kv_pcr_lines.h"      // pcr_place, pcr_place_note
#include "refinement/setup/kv_phase_setup.h"
#include "refinement/setup/kv_setup_detail.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_setup.h"

namespace kv {

using namespace setup_detail;

namespace {

// The value of Cry in the run controls for which profile_function_line does not announce a profile
// function.
constexpr int32_t Cry_Integrated = 4;

// One blank and 80 dashes, built on the first call and reused for the lines above and below the
// phase name.
const std::string& dash_line() {
  static const std::string s = " " + std::string(80, '-');
  return s;
}

// The extra-output line (More not 0), chosen by Jvi.
void extra_output_line(int32_t ph) {
  const Phase_Controls& f = kv::ph(ph);
  if (f.More == 0) return;
  std::string_view text;
  if (f.Jvi == 1) text = " => Schakal File (*.sch) is output for phase:";
  else if (f.Jvi == 2) text = " => STRUPLO File (*.sch) is output for phase:";
  else if (std::abs(f.Jvi) == 11 || std::abs(f.Jvi) == 12) text = " => Clusters of overlapped reflections is output for phase:";
  // Any other Jvi leaves the text empty, and then no line is written even though More is set.
  if (!text.empty()) both("(a,i2)", text, ph);
}

// The job of the phase in pattern p when it differs from the pattern's.
void different_job_lines(int32_t ph, int32_t p) {
  // The comparison is with the job of this pattern, so the same phase can be announced in one
  // pattern and pass silently in another. A type outside 0, 1, -1 and 4 gets the first line
  // without a description.
  const int32_t jtyp = php(ph, p).Jtyp;
  if (jtyp == pat(p).Job) return;
  // The text goes through an 80-character buffer, written without its trailing blanks.
  both("(a,i2)", " => Different job for phase:", ph);
  std::string_view type;
  if (jtyp == 0) type = "    X-ray diffraction data";
  else if (jtyp == 1) type = "    Neutron diffraction data";
  else if (jtyp == -1) type = "    Neutron T.O.F. diffraction data";
  else if (jtyp == 4) type = "    Electron diffraction data";
  if (!type.empty()) both("(a)", padded(type, 80));
}

// Integrated intensities or flipping ratios as observations (|Irf| 4): no strain model.
void integrated_observation_lines(int32_t ph, int32_t p) {
  const int32_t irf = php(ph, p).Irf;
  if (std::abs(irf) != 4) return;
  // This changes the model and not only the listing. Str belongs to the phase while Irf belongs to
  // the pattern, so one such pattern resets Str for the phase in all its patterns.
  // write_size_strain_models tests the same field, so its result depends on whether it runs before
  // or after this.
  kv::ph(ph).Str = 0;
  both("(a,i2)", " => Integrated intensities or Flipping Ratios as observations for phase:", ph);
  if (irf == -4) both("(a)", "    Partial Structure Factors, Fp=A+iB, read from file");
}

void layered_structure_lines(int32_t ph) {
  static constexpr std::string_view axes[3] = {"a: x", "b: y", "c: z"};
  const int32_t k = kv::ph(ph).Layer_Axis;
  // Besides skipping phases without a layer axis, this check keeps k - 1 inside the three entries
  // of axes. An axis of 3 picks "c: z".
  if (k < 1 || k > 3) return;
  const std::string text =
      " => Layered structure along " + std::string(axes[k - 1]) + "-coordinates in Angstroms trasformed to fractional ";
  out7("(a)", text);
  out8("(a,i2)", text + "for phase:", ph);
}

// The listing gets the full explanation of the parameters and the out8 output one line with the
// phase number. Values of Hel other than 1 and 2 write nothing.
void helix_lines(int32_t ph) {
  const int32_t hel = kv::ph(ph).Hel;
  if (hel == 1) {
    out7("(a/a)", " => Fourier coefficients: S=1/2 (m1 u+ i m2 v), with u.v=0",
         "    ( -> M3(imag) or Phi(imag) is calculated to satisfy u.v=0 )");
    out8("(a,i2)", " => Fourier coefficients: S=1/2 (m1 u+ i m2 v), with u.v=0", ph);
  } else if (hel == 2) {
    out7("(a/a/a/a/a)", " => Multi Helical structure described in real space",
         "    Parameters/atom: Mr, Mi, Chi, Phi, Theta, Phase (Chi & Phase should not be refined simultaneously)",
         "    Fourier coefficients: Sk=1/2 (Mr u + i Mi v) exp{-2pii Phase}",
         "    The angles Chi,Phi,Theta correspond to the orientation of the orthonormal frame (u,v,w)",
         "    The moment amplitudes Mr and Mi should be equal for a circular enveloppe helix");
    out8("(a,i2)", " => Multi Helical structure described in real space: Mr, Mi, Chi, Phi, Theta, Phase ", ph);
  }
}

// The structural and magnetic model: nine independent tests, so a phase can match several.
void model_lines(int32_t ph) {
  const Phase_Controls& f = kv::ph(ph);
  // The sign of Jbt carries a variant, so tests on a accept both signs and tests on jbt only one.
  // For example, Jbt = -15 prints the modulated line and then the spherical crystal and magnetic
  // text, while 1 and -1 have separate blocks.
  const int32_t jbt = f.Jbt, a = std::abs(jbt);
  if (a == 4) {
    out7("(a)", " => Structural model: Rigid-Body refinement");
    out8("(a,i2)", " => Rigid-Body refinement for phase:", ph);
    Write_Rigid_Body_Banner(ph);
  }
  if (a == 6) {
    out7("(a)", " => Structural model: Structure refinement in terms of amplitudes of symmetry modes");
    out8("(a,i2)", " => Structure refinement in terms of amplitudes of symmetry modes for phase:", ph);
  }
  if (jbt == 1) {
    out7("(a)", " => Magnetic Structure Refinement");
    out8("(a,i2)", " => Magnetic Structure Refinement for phase:", ph);
  }
  if (jbt == -1) {
    out7("(a)", " => Magnetic Structure Refinement (Spherical)");
    out8("(a,a,i2)", " => Magnetic Structure Refinement (Spherical)", " for phase:", ph);
  }
  if (a == 15) out7("(a)", " => Modulated structure description");
  if (a == 10 || a == 15) {
    const std::string text = padded(jbt < 0 ? " => Crystal+Magnetic(Spherical) Structure or Magnetic Form-Factor Refinement"
                                            : " => Crystal+Magnetic Structure or Magnetic Form-Factor Refinement",
                                    80);
    // The blanks added by the padding are trimmed again, so that " for phase:" follows the text
    // directly.
    out7("(a)", fio::trim_view(text));
    out8("(a,a,i2)", fio::trim_view(text), " for phase:", ph);
  }
  helix_lines(ph);
  if (a == 5) {
    out7("(a)", " => Magnetic model provided by user");
    out8("(a,i2)", " => Magnetic model provided by user for phase:", ph);
    Write_Conical_Comments(ph);
  }
  if (f.MAG_SYMMETRY_FLAG == 1) out7("(a)", " => Time reversal operations used to describe magnetic symmetry");
}

// Profile matching and the rule that a phase of variable scale reads integrated intensities.
void profile_matching_lines(int32_t ph, int32_t p) {
  // The sign of Jbt says what the input holds when Irf is 2: positive for integrated intensities,
  // negative for F(H)^2. The absolute value tells fixed scale (2) from variable scale (3).
  const int32_t jbt = kv::ph(ph).Jbt, a = std::abs(jbt);
  const int32_t irf = php(ph, p).Irf;
  if (a == 2) {
    out7("(a)", " => Profile Matching (fixed scale)");
    out8("(a,i2)", " => Profile Matching (fixed scale) for phase:", ph);
    // This flag lives in the shared setup, not in the phase, so one phase with fixed scale
    // switches it off for the whole refinement as far as this code goes.
    setup().Shift_Conv_Test = false;
    out7("(a)", jbt == 2 ? " => Input data if irf=2: Integrated Intensities" : " => Input data if irf=2: F(H)^2");
  }
  if (a == 3) {
    out7("(a)", " => Profile Matching (variable scale)");
    out8("(a,i2)", " => Profile Matching (variable scale) for phase:", ph);
    out7("(a)", jbt == 3 ? " => Input data if irf=2: Integrated Intensities" : " => Input data if irf=2: F(H)^2");
    // Variable scale is accepted only with Irf = 2. The explanations are written first and stop
    // comes last, carrying the place of Irf in the control file.
    if (irf != 2) {
      Write_Message_Value("  Illegal JBT and IRF for phase:", ph, 0.0f, 1);
      Write_Message_Line("  If ABS(JBT)=3 then IRF must be = 2");
      // Irf is the value to change; Jbt stands on another line when the file has several patterns.
      const int32_t jbt_line = kv::ph(ph).Jbt_Line, irf_line = php(ph, p).Irf_Line;
      if (jbt_line > 0 && jbt_line != irf_line) Write_Message_Line("  Jbt of the phase: " + pcr_place(jbt_line));
      stop(" Illegal JBT and IRF " + pcr_place_note(irf_line));
    }
  }
  if (irf == 3) out7("(a)", " => Reflection list & partial structure factors read from file");
}

void profile_function_line(int32_t ph, int32_t p) {
  const Phase_Pattern_Controls& c = php(ph, p);
  // A phase is announced only if its function differs from that of the pattern, and not where
  // integrated intensities (Irf of 4 or -4) are the observations. The preferred-orientation line
  // below is outside this test and is printed in either case.
  if (c.Npr != pat(p).Npr && std::abs(c.Irf) != 4 && runc().Cry != Cry_Integrated) {
    out7("(a,i4,a,i2)", " => The ", c.Npr, "th profile function was selected for phase no. ", ph);
    out8("(a,i4,a,i2)", " => The ", c.Npr, "th profile function was selected for phase no. ", ph);
    // Functions 7 and 12 need the tables of init_prof_val. A phase may choose one of them although
    // its pattern does not, so the tables are filled here if the mark shows they are not ready
    // yet.
    if ((c.Npr == 7 || c.Npr == 12) && !murv::prof_finger_state.gl_tables_ready) murv::init_prof_val();
  }
  out7("(a,3f8.4)", " => Preferred orientation vector: ", c.Pref_Dir(1, 1), c.Pref_Dir(2, 1), c.Pref_Dir(3, 1));
}

// Writes all lines of phase ph in pattern p. It runs once per contributing pattern, so the model
// descriptions, which depend on the phase alone, are repeated under each pattern heading.
void pattern_lines(int32_t ph, int32_t p) {
  both("(a,i3)", " =>-------> Pattern#", p);
  different_job_lines(ph, p);
  integrated_observation_lines(ph, p);
  if (kv::ph(ph).Jbt == 0) {
    out7("(a)", " => Crystal Structure Refinement");
    out8("(a,i2)", " => Crystal Structure Refinement for phase:", ph);
  }
  layered_structure_lines(ph);
  model_lines(ph);
  write_magnetic_domains(ph, p);
  // Patterns of integrated intensities have no profile, so they skip the rest, including the check
  // that ties Jbt = 3 or -3 to Irf = 2.
  if (pat(p).Integrated_Flag) return;
  profile_matching_lines(ph, p);
  profile_function_line(ph, p);
}

// Writes the operators and the space group to the symmetry unit and ends with the heading for the
// site symmetry of the atoms. Whatever is written next to Unit_Sym lands under that heading, so
// nothing else should come between.
void symmetry_file_block(int32_t ph) {
  std::ostream& sym = unit_stream(Unit_Sym);
  fio::write(sym, "(/a)", "            --------------------------------");
  fio::write(sym, "(a,i2)", "            SYMMETRY INFORMATION ON PHASE:", ph);
  fio::write(sym, "(a/)", "            --------------------------------");
  Write_Symmetry_Operators(ph, Unit_Sym);
  murv::write_spacegroup(kv::ph(ph).Phase_SpaceGroup, sym, true);
  fio::write(sym, "(/a)", "       -------------------------------------------------");
  fio::write(sym, "(a,i2)", "       INFORMATION ON SITE SYMMETRY OF ATOMS IN PHASE:", ph);
  fio::write(sym, "(a/)", "       -------------------------------------------------");
}

}  // namespace

void write_phase_header(int32_t ph) {
  out7("(a)", dash_line());
  out7("(a,i2/a,a70)", " => Phase  No.", ph, "      ", kv::ph(ph).Phase_Name);
  out7("(a)", dash_line());
  extra_output_line(ph);
  // Patterns are numbered from 1, and a phase that does not contribute to a pattern gets no lines
  // for it.
  for (int32_t p = 1; p <= dims().npatt; ++p)
    if (php(ph, p).Contrib != 0) pattern_lines(ph, p);
}

// Writes the counts of atoms and constraints, then the symmetry. The listing gets operators and
// space group in any case, the symmetry file only when Sym is 1.
void write_phase_data(int32_t ph) {
  const Phase_Controls& f = kv::ph(ph);
  out7("(/a,i2)", " =>-------> Data for PHASE:", ph);
  const int32_t a = std::abs(f.Jbt);
  // Purely magnetic phases (Jbt of 1 or 5, either sign) show the moment constraints as third
  // count; the others, including the mixed crystal and magnetic types 10 and 15, show the angle
  // constraints.
  if (a == 1 || a == 5)
    out7("(a,i4/a,i4/a,i4)", " => Number of atoms: ", f.Nat, " => Number   of   distance    constraints: ", f.Dis,
         " => Number of magnetic moment constraints: ", f.Mom);
  else
    out7("(a,i4/a,i4/a,i4)", " => Number of atoms: ", f.Nat, " => Number of distance  constraints: ", f.Dis,
         " => Number of angle     constraints: ", f.Ang);
  Write_Symmetry_Operators(ph, Unit_Listing);
  murv::write_spacegroup(f.Phase_SpaceGroup, listing_out(), false);
  if (runc().Sym == 1) symmetry_file_block(ph);
}

// Called by model_lines when Jbt is 4 or -4. The two leading slashes in the format set the banner
// off with empty lines.
void Write_Rigid_Body_Banner(int32_t ph) {
  out7("(//a,i2)", " ==>  Rigid Body constraints for phase ", ph);
  out7("(a/5x,a/a/a/)", "==>   General Rigid-Body-constraints/TLS Subroutine for Rietveld Refinements   <==",
       padded("Rigid groups, TLS and Z-matrix constraints of the Korvalin Suite refinement", 72),
       "                 See Korvalin Manual for more informations",
       "                 =========================================");
}

// Explains the parameters of the conical model for Jbt of 5 or -5. It writes fixed text, and apart
// from ph nothing is read.
void Write_Conical_Comments(int32_t ph) {
  out7("(a,i3)", " ==> Comments on Magnetic Refinement of phase:", ph);
  out7("(a)", "    Magnetic structure factor calculated for a conical");
  out7("(a)", "    structure following the reference:");
  out7("(a)", " ");
  out7("(a)", "  -> Conical spiral configurations of magnetic moments, PhysRev 126(2),556 (1962)");
  out7("(a)", " ");
  out7("(a)", "  -> P6 is the magnetic moment of the atom (in Bohr magnetons)");
  out7("(a)", "  -> P7 is the half-angle cone of the atom (degrees)");
  out7("(a)", "  -> P8 is the magnetic phase of the atom ");
  out7("(a)", "  -> P9    of the first atom correspond to Phi");
  out7("(a)", "  -> P10   of the first atom correspond to Theta");
  out7("(a)", "  (Phi,Theta) are the spherical angles(degrees) of the cone axis");
  out7("(a)", " ");
  // L stands for the lattice letter, so a body-centred cell would be entered as I -1. That symbol
  // has no symmetry beyond the lattice and the inversion centre, so few reflections are merged or
  // left out.
  out7("(a/a/a/a/a)", "   It is recommended to generate the reflections using L-1 as ",
       "   Space group symbol and use for conical structures the value",
       "   IRF=0 (Generates satellites+ fundamentals). For a pure helix",
       "   IFR=-1 (only satellites are generated)",
       "   L=P,A,B,C,F,I,R is the lattice type -> Primitive or Centered)");
  out7("(a/)", "   ");
}

}  // namespace kv
