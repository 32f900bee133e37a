// The run-conditions listing of each pattern: data files, job, geometry, abscissa, preferred
// orientation, weighting, background kind and profile function; the output options, data
// formats and instrument lines; the cycles; the excluded regions and the refined count.
#include <cmath>
#include <cstdlib>

#include "murvlib/prof_finger.h"  // init_prof_val and its filled mark
#include "refinement/control_file/kv_pcr_lines.h"  // pcr_place_note
#include "refinement/setup/kv_setup_detail.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_setup.h"

namespace kv {

using namespace setup_detail;

namespace {

// The job lines and the data file line are both padded to this width, so their records end in
// blanks up to column 132.
constexpr std::size_t Buffer = 132;

// A text copied into the 132-character buffer and written whole to both files.
void both_buffer(std::string_view text) { both("(a)", padded(text, Buffer)); }

// The job lines.
void write_job_lines(int32_t p) {
  const Pattern_Controls& c = pat(p);
  // Either the run-wide Cry or the pattern's own flag selects the integrated-intensity wording for
  // X-rays and neutrons. The electron case below looks at Cry alone.
  const bool integrated = runc().Cry != 0 || c.Integrated_Flag;
  // The sign of Job carries a variant of the same radiation: 1 and -1 share the neutron heading,
  // and -1 adds the time-of-flight line. Jobs 2 and 3 print nothing here; write_job_kind announces
  // them.
  switch (std::abs(c.Job)) {
    case 0:
      // This listing routine also sets state: write_job_kind reads the flag to decide whether a
      // geometry line is due, so write_job_lines has to run first for the same pattern.
      setup().Xray_Flag(p) = 1;
      both_buffer(integrated ? " => Refinement/Calculation of X-ray integrated intensity data (Laue or Monochromatic)"
                             : " => Global Refinement of X-ray powder diffraction data");
      if (c.Uni == 2) both_buffer(" => Energy Dispersive X-ray data");
      break;
    case 1:
      both_buffer(integrated ? " => Refinement/Calculation of Neutron integrated intensity(Laue or monochromatic) "
                               "data or Flipping Ratios"
                             : " => Global Refinement of neutron powder data ");
      if (c.Job < 0) both_buffer(" => Neutron Time-Of-Flight data");
      break;
    case 4:
      both_buffer(runc().Cry != 0 ? " => Refinement/Calculation of Electron Diffraction integrated intensity data"
                                  : " => Global Refinement of Electron diffraction data ");
      if (c.Job == -4) both_buffer(" => Calculation of Electron Diffraction structure factors");
      break;
    default: break;
  }
}

// Returns a string literal, or null for a value outside -2 to 3; the caller then leaves the line
// out instead of reporting an error.
const char* geometry_line(int32_t ilo) {
  switch (ilo) {
    case 0: return "    Bragg-Brentano(X-rays) or Debye-Scherrer geometry(Neutrons)";
    case -1: return "    Lorentz-Polarisation not applied: profile LP-corrected";
    case 1: return "    Flat plate with PSD";
    case 2: return "    Transmission Geometry (Flat Sample)";
    case -2: return "    Debye-Scherrer Geometry (X-rays)";
    case 3: return "    Synchrotron Debye-Scherrer Geometry";
    default: return nullptr;
  }
}

// Null means that no abscissa line is printed. Uni 0 takes that path, and write_range then labels
// the limits as 2theta.
const char* abscissa_line(int32_t uni) {
  switch (uni) {
    case 1: return " => Abcisa variable is T.O.F. in microsecs";
    case 2: return " => Abcisa variable is Energy in Kev";
    case 3: return " => Abcisa variable is Q in recipr. Angstr";
    case 4: return " => Abcisa variable is S in recipr. Angstr";
    default: return nullptr;
  }
}

// Null for any value but 1, 2 and 3, in which case the listing does not mention preferred
// orientation.
const char* orientation_line(int32_t nor) {
  switch (nor) {
    case 1: return " => March-Dollase model for preferred orientation";
    case 2: return " => Multi-axial March-Dollase model for preferred orientation";
    case 3: return " => Multi-axial March-Dollase-Wright model for preferred orientation";
    default: return nullptr;
  }
}

// Calculation job, geometry, abscissa.
void write_job_kind(int32_t p) {
  const Pattern_Controls& c = pat(p);
  // Job 2 prints nothing in write_job_lines, so its X-ray flag is set here, ahead of the geometry
  // test below; otherwise a calculated X-ray pattern would lose its geometry line.
  if (c.Job == 2) {
    setup().Xray_Flag(p) = 1;
    out7("(a)", " => Pattern calculation, X-ray");
  }
  if (setup().Xray_Flag(p) == 1)
    if (const char* g = geometry_line(c.Ilo)) both("(a)", g);
  if (const char* a = abscissa_line(c.Uni)) both("(a)", a);
  if (std::abs(c.Job) == 3) out7("(a)", " => Pattern calculation, Neutrons");
  // Jobs -4 to 4 pass. A value such as 5 or -5 matches no case in write_job_lines and ends the
  // program here, with a note of where the job was given in the control file.
  if (std::abs(c.Job) > 4) stop(" Invalid JOBTYP " + pcr_place_note(model().Job_Line(p)));
}

// The seven lines on the axial-divergence asymmetry of profiles 7 and 12.
const char* const Axial_Note[7] = {
    "    This function is convoluted with asymmetry due to axial ",
    "    divergence as formulated by: ",
    "    B. van Laar and W.B. Yelon, J. Appl. Cryst. 17, 47(1984).",
    "    and using the method of:",
    "    L.W. Finger, D.E. Cox and A.P. Jephcoat, J. Appl. Cryst. 27, 892 (1994).",
    "    The peak-shape module was adapted from the published function PROFVAL of:",
    "    L.W. Finger, J. Appl. Cryst. 31, 111 (1998).",
};

// The quadrature tables are shared by the whole run, while profiles 7 and 12 may be chosen by
// several patterns. The ready mark keeps later patterns from computing the tables again.
void fill_quadrature_once() {
  if (!murv::prof_finger_state.gl_tables_ready) murv::init_prof_val();
}

// The profile function.
void write_profile_function(int32_t p) {
  const Pattern_Controls& c = pat(p);
  // The number is printed for every profile, so one without a case below still leaves this line in
  // the listing and the summary.
  both("(a,i4,a)", " => The ", c.Npr, "th default profile function was selected");
  const auto& n = Axial_Note;
  switch (c.Npr) {
    case 4:
      out7("(a/a/a/a)", " => Tripled pseudo-Voigt function (ETA unique)",
           "      p4(x) = X*pV(x-D) + (1-X-Y)*pV(x) + Y*pV(x+D) ", "          D = Shp1*tan(theta)      ",
           "      pV(x) = ETA*L(x)+(1-ETA)*G(x)");
      break;
    case 5:
      out7("(a/a/a)", " => Pseudo-Voigt function (ETA variable)",
           "                 X-parameter correspond to: ETA=ETA0+X*2theta",
           "                       pV(x)= ETA*L(x)+(1-ETA)*G(x)");
      break;
    case 6:
      out7("(a/a/a)", " => Normalized Pearson VII (m exponent variable)", "                 X and Y parameters correspond to:",
           "                m=m0+100*X/2theta+10000*Y/2theta**2 ");
      break;
    case 7:
      // The repeat count of 10 in the format is an upper limit, since output ends when the texts
      // run out. The same format therefore serves the 2 texts of the time-of-flight branch and the
      // 8 of the other, one title plus the seven note lines.
      if (c.Uni == 1)
        out7("(10(a/))", " => T-C-H Pseudo-Voigt function for Time-of-flight",
             "    This function is supposedly appropriate for pulse-shaping TOF machines ");
      else
        out7("(10(a/))", " => T-C-H Pseudo-Voigt function ", n[0], n[1], n[2], n[3], n[4], n[5], n[6]);
      // Stands after both branches, so the tables are also filled for a time-of-flight pattern,
      // whose text does not mention the axial divergence.
      fill_quadrature_once();
      break;
    case 8: out7("(a)", " => Numerical profile provided by user in file GLOBAL.SHP"); break;
    case 9:
    case 10:
      out7("(a/a/a/a)", " => T.O.F Profile Function #1 ", "    Decay double Exponential convoluted with pseudo-Voigt:",
           "    Omega(DT) = (1-eta)N {Exp(u).Erfc(y)+ Exp(v).Erfc(z)} +  ",
           "                2N eta/pi{-Im[Exp(p)E1(p)]-Im[Exp(q)E1(q)]}  ");
      break;
    case 11:
      out7("(a/a/a/a/a/a)", " => Split pseudo-Voigt function ", "    For x<=0 eta and FWHM (H) are different than for x>0",
           "     x<=0    pV(x)= {ETAl*L(x,Hl)+(1-ETAl)*G(x,Hl)}/(N/4)",
           "     x>0     pV(x)= {ETAr*L(x,Hr)+(1-ETAr)*G(x,Hr)}/(N/4)",
           "   L(x,H)=1/{1+4*(x/H)^2};  G(x,H)= exp{-4Ln2*(x/H)^2}",
           "   N ={Hl*((pi-a)*ETAl+a)+Hr*((pi-a)*ETAr+a)}; a=sqrt(pi/Ln2)");
      break;
    case 12:
      // Three description lines and the seven note lines use up exactly the ten repeats of the
      // format. A further line would need a larger count to stay within one pass.
      out7("(10(a/))", " => Pseudo-Voigt function (ETA variable)",
           "                 X-parameter correspond to: ETA=ETA0+X*2theta",
           "                       pV(x)= ETA*L(x)+(1-ETA)*G(x)", n[0], n[1], n[2], n[3], n[4], n[5], n[6]);
      fill_quadrature_once();
      break;
    case 13:
      out7("(a/a/a)", " => T.O.F Profile Function #3 ", "    Ikeda-Carpenter function convoluted with pseudo-Voigt:",
           "    Omega(DT) =  (1+delta(t)*R) <*> TCH-Pseudo-Voigt  ");
      break;
    default: break;
  }
}

// The output options of one profile pattern.
void write_pattern_outputs(int32_t p) {
  const Pattern_Controls& c = pat(p);
  if (c.Ipr != 0) out7("(a)", " => Output Obs and Calc intensities on last cycle");
  // Ppl holds one choice out of three, so at most one of these three lines appears; 0 prints none.
  if (c.Ppl == 1) out7("(a)", " => Generate line printer plot");
  if (c.Ppl == 2) out7("(a)", " => Generate bacground file *.bac");
  if (c.Ppl == 3) out7("(a)", " => Difference curve in file *.bac ");
  // Any nonzero value counts, including the -3 that read_pattern_points puts in place of 1 when
  // the points have no constant step.
  if (c.Prf != 0) out7("(a)", " => Generate file *.PRF for plot");
  if (c.Ioc != 0) out7("(a)", " => Output Integrated Intensities");
  if (c.Ls1 != 0) out7("(a)", " => Print reflection list");
}

// The output options of the run.
void write_run_outputs() {
  const Run_Controls& r = runc();
  // Correlations need at least two refined parameters, so the request is not announced for a count
  // of 0 or 1. The refined count must be settled before this is called.
  if (r.Mat != 0 && codes().Refined_Count >= 2) out7("(a)", " => Output Correlation Matrix");
  if (r.Pcr != 0) out7("(a)", " => Generate new input file *.PCR");
}

// The data format by Ins.
void write_data_format(int32_t p) {
  // Each case supplies a complete format with its text inside, leaving the pattern number as the
  // only item to write. Null marks a value of Ins without a format.
  const char* f = nullptr;
  switch (pat(p).Ins) {
    case 0: f = "(/' => Data supplied in free format for pattern:',i3)"; break;
    case 1: f = "(/' => Data in D1A,D2B (KVR) format for pattern:',i3)"; break;
    case 2: f = "(/' => Data in D1B(KVR) format, Step=0.2 in 2theta for pattern:',i3)"; break;
    case 3: f = "(/' => Data in D1B,D20 format for pattern:',i3)"; break;
    case 4:
    case -4: f = "(/' => Data in BNBL(Synchrotron) format for pattern:',i3)"; break;
    case 5: f = "(/' => Data in GENERAL FORMAT for TWO AXIS instrument for pattern:',i3)"; break;
    case 6: f = "(/' => Data in D1A,D2B format as prepared by D1A(D2B)SUM for pattern:',i3)"; break;
    case 7: f = "(/' => Data in D4,D20L format for pattern:',i3)"; break;
    case 8: f = "(/' => Data in DMC format at Wurenlingen for pattern:',i3)"; break;
    case 9: f = "(/' => UXD data from Socabim Eva-2 Software for pattern:',i3)"; break;
    case 10: f = "(/' => X-Y type of data: 2theta/TOF/E(Kev) Intens sigma for pattern:',i3)"; break;
    case 11:
    case -11: f = "(/' => Variable time data collection (format as LHPM) for pattern:',i3)"; break;
    case 12: f = "(/' => Data read from GSAS file for pattern:',i3)"; break;
    default: break;
  }
  // An unknown Ins is noted in the summary only, and the run goes on from here.
  if (f) both(f, p);
  else out8("(a,i3)", " => Invalid instr parameter for pattern:", p);
}

// The wavelength lines of a constant-wavelength pattern.
void write_wavelength_block(int32_t p) {
  const Pattern_Controls& c = pat(p);
  both("(a,2f8.5)", " => Wavelengths: ", c.Lambda_Pair(1), c.Lambda_Pair(2));
  out7("(a,f8.4)", " => Alpha2/Alpha1 ratio: ", c.Lambda_Weight(2));
  if (c.Ratio_Negative_Flag == 1) out7("(a)", " => Different U,V,W parameters for Lambda(2) will be read");
  // The polarization is listed only for Ins 4; the other formats get the monochromator cosine
  // alone.
  if (c.Ins == 4) both("(a,f8.4/a,f8.4)", " => Cos(Monochromator angle)= ", c.Cthm, " => Polarization= ", c.Rpolarz);
  else both("(a,f8.4)", " => Cos(Monochromator angle)= ", c.Cthm);
  out7("(a,f8.3,a)", " => Asymmetry correction for angles lower than ", c.AsyLim, " degrees");
  both("(a,2f8.4)", " => Absorption correction (AC), muR-eff = ", c.MuR_Pair(1), c.MuR_Pair(2));
  // The formula is named only when the first muR is above 1e-6, so a zero value prints the two
  // numbers and no method. An Iabscor other than 1, 2 or 4 adds no line either.
  if (c.MuR_Pair(1) > 1e-6f) {
    if (c.Iabscor == 1) both("(a)", " => AC : Transmission geometry (STOE)");
    else if (c.Iabscor == 2) both("(a)", " => AC : Cylinder Debye-Scherrer (Hewat formula)");
    else if (c.Iabscor == 4) both("(a)", " => AC : Cylinder Debye-Scherrer (Lobanov & Alte da Veiga formula)");
  }
}

// Data format and instrument lines of one profile pattern.
void write_pattern_format(int32_t p) {
  // Taken by non-const reference because the next steps may change Ls3 as well as print it.
  Pattern_Controls& c = pat(p);
  write_data_format(p);
  // With a single phase there are no lists to merge, so the request is cleared in the pattern's
  // controls and code that reads Ls3 later sees 0.
  if (runc().Nph == 1) c.Ls3 = 0;
  else if (c.Ls3 != 0) out7("(a)", " => Print merged reflection list");
  if (c.Ls2 == 1) out7("(a)", " => Print corrected data");
  else if (std::abs(c.Ls2) == 4) out7("(a)", " => Plot pattern at each cycle");
  if (c.Ana == 1) out8("(a)", " => Analysis of refinement at the end");
  // Wavelengths, monochromator and muR are listed only for Uni below 1. A time-of-flight, energy,
  // Q or S pattern gets just the number of its absorption correction.
  if (c.Uni >= 1) both("(a,i2)", " => Absorption correction type:", c.Iabscor);
  else write_wavelength_block(p);
  both("(a,f8.2)", " => Base of peaks: 2.0*HW*", c.Wdt);
}

}  // namespace

// The label before the name takes 19 columns, so a name of 20 characters ends at column 39 and
// leaves column 40 free. With 21 characters the tab to column 40 would land on the last character
// of the name, hence the second format.
void write_data_file_line(int32_t p) {
  const Front_State& f = front();
  std::string name(f.File_Code(p).trimmed());
  if (!f.Data_File_Ext(p).blank()) name += f.Data_File_Ext(p).trimmed();
  // The contribution stands at column 40 after a short name; after a longer one it follows
  // the name, which is never cut (it holds the folder it was typed with).
  const std::string line =
      name.size() <= 20
          ? fio::line("(a,a,t40,a,f7.4)", " => DAT file code: ", name, " -> Relative contribution:", pat(p).W_PAT)
          : fio::line("(a,a,a,f7.4)", " => DAT file code: ", name, " -> Relative contribution:", pat(p).W_PAT);
  both("(a)", padded(line, Buffer));
}

// Runs the reading and listing steps of one pattern in a fixed order, leaving early for
// single-crystal and integrated-intensity data. The files are read before the heading is written,
// so an unreadable one stops the program before this pattern's conditions begin.
void write_pattern_conditions(int32_t p) {
  Pattern_Controls& c = pat(p);
  // The numerical profile is kept once for the run, not per pattern. The mark set by
  // read_numerical_profile stops a second pattern with profile 8 from reading the file again.
  if (c.Npr == 8 && !setup().Shp_Read) read_numerical_profile();
  // Unlike the numerical profile, the correction table belongs to the pattern and is read for each
  // one that asks. It must be in place before read_pattern_points, which applies it to the
  // intensities.
  if (c.Cor != 0) read_correction_file(p);
  both("(/a,i3/)", " ==> CONDITIONS OF THIS RUN FOR PATTERN No.:", p);
  write_job_lines(p);
  if (c.Cor != 0) both("(a)", " => Intensities corrections in file *.cor");
  // With Cry nonzero the geometry, title, phase count and the items after them are not listed.
  if (runc().Cry != 0) return;
  write_job_kind(p);
  out7("(a/)", " => Title:" + listed_title());
  // Nsc can be negative, so its magnitude is printed as the number supplied: -3 is listed as 3.
  out7("(a,i4/a,i4/a,i4)", " => Number of phases: ", runc().Nph, " => Number of excluded regions: ", c.Nex,
       " => Number of scattering factors supplied: ", std::abs(c.Nsc));
  if (const char* o = orientation_line(c.Nor)) out7("(a)", o);
  write_weighting_scheme(p);
  // Integrated intensities have no peak shape or background to describe, so their listing ends
  // with the weighting scheme.
  if (c.Integrated_Flag) return;
  out7("(a)", " => Asymmetry correction as in J.Appl.Cryst. 26,128(1993)");
  write_background_kind(p);
  write_profile_function(p);
}

// Goes through the patterns twice, so the listing shows the output options of all patterns, then
// those of the run, then the data formats. Integrated patterns are passed over in both loops, and
// a run with Cry nonzero lists the run options alone.
void write_output_options() {
  const int32_t n = dims().npatt;
  if (runc().Cry != 0) {
    write_run_outputs();
    return;
  }
  for (int32_t p = 1; p <= n; ++p)
    if (!pat(p).Integrated_Flag) write_pattern_outputs(p);
  write_run_outputs();
  for (int32_t p = 1; p <= n; ++p)
    if (!pat(p).Integrated_Flag) write_pattern_format(p);
}

// Settles the number of cycles before printing it, so the listing shows the value left in the run
// controls and not necessarily the one that was read.
void write_cycle_conditions() {
  Run_Controls& r = runc();
  for (int32_t p = 1; p <= dims().npatt; ++p) {
    const int32_t job = std::abs(pat(p).Job);
    const bool fitting_job = job == 0 || job == 1 || job == 4;
    // NCY belongs to the whole run, so one pattern is enough to bring it down to 1: with jobs 0
    // and 2, the calculated second pattern also limits the first to a single cycle. Jobs -1 and -4
    // count as fitting jobs, since the sign was dropped above.
    if (!fitting_job || r.Cry >= 2) r.NCY = 1;
  }
  out7("(/a,i4)", " => Number of cycles: ", r.NCY);
  // The factors for peak widths, lattice constants and propagation vectors are listed only for a
  // run with Cry 0.
  if (r.Cry != 0)
    out7("(a,a,f5.2/a,f5.2)", " => Relaxation factors ==>", "    for coordinates: ", r.R_at,
         " => for anisotropic temperature factors: ", r.R_an);
  else
    out7("(a,a,f5.2/a,f5.2/a,f5.2/a,f5.2)", " => Relaxation factors ==>", "    for coordinates: ", r.R_at,
         " => for anisotropic temperature factors: ", r.R_an, " => for halfwidth/strain/size parameters: ", r.R_pr,
         " => for lattice constants and propagation vectors: ", r.R_gl);
  if (std::abs(r.Cry) < 2) out7("(a,f6.1)", " => EPS-value for convergence: ", r.Eps);
}

// Writes to the listing only. The items are gathered in a list because the number of regions is
// known only at run time: two regions give 3 heading items and 4 limits, 7 in all.
void write_excluded_regions(int32_t p) {
  const Pattern_Controls& c = pat(p);
  fio::OutItems items;
  fio::add_item(items, " => Excluded regions for Pattern#");
  fio::add_item(items, p);
  fio::add_item(items, "    From     to");
  // The bound IEXCL keeps the loop inside the arrays of limits should Nex be larger. With Nex 0
  // the loop adds nothing and only the headings are printed.
  for (int32_t r = 1; r <= std::min(c.Nex, IEXCL); ++r) {
    fio::add_item(items, c.Excl_Low(r));
    fio::add_item(items, c.Excl_High(r));
  }
  fio::write_items(listing_out(), fio::format("(/a,i3/a/20(2f12.4/))"), items);
}

// Prints the count as it stands at the call, so the refinement codes must have been counted by
// then. The same count decides the correlation-matrix line in write_run_outputs.
void write_refined_count() {
  out7("(a,i5)", " => Number of Least-Squares parameters varied: ", codes().Refined_Count);
}

}  // namespace kv
