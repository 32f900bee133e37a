// Integrated-intensity patterns (Uni 10): the intensity files, the sin(theta)/lambda range, the
// incident spectrum (constant, Chebychev, a fixed histogram read here, or a refined one), the
// absorption model and the detector efficiency, each with its coefficients and codes.
#include <algorithm>
#include <string>
#include <vector>

#include "refinement/setup/kv_setup_detail.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_setup.h"
#include "refinement/state/kv_state.h"
#include "runtime/list.h"

namespace kv {

using namespace setup_detail;

namespace {

// Rows of six values each followed by a row of their codes, entries first .. first + 6 rows - 1.
void write_coefficient_rows(int32_t p, int32_t first, int32_t rows) {
  // With first = 4 and rows = 2 this lists entries 4 to 9 with their codes, then 10 to 15 with
  // theirs. The caller must make sure that all 6 * rows entries exist.
  for (int32_t r = 0; r < rows; ++r) {
    const int32_t j0 = first + 6 * r;
    out7("(6f12.5)", coeff(j0, p), coeff(j0 + 1, p), coeff(j0 + 2, p), coeff(j0 + 3, p), coeff(j0 + 4, p),
         coeff(j0 + 5, p));
    out7("(6f12.2)", coeff_code(j0, p), coeff_code(j0 + 1, p), coeff_code(j0 + 2, p), coeff_code(j0 + 3, p),
         coeff_code(j0 + 4, p), coeff_code(j0 + 5, p));
  }
}

std::string laue_file_name(int32_t k, int32_t p) {
  const auto& names = program().Laue_File_Name;
  // A file number or pattern outside the name table gives an empty name, so the listing still
  // shows its numbered line.
  if (names.size() == 0 || k > names.ubound(1) || p > names.ubound(2)) return "";
  return names(k, p).trim();
}

bool skipped_histogram_line(std::string_view line) {
  // Expects a line without leading blanks. Taking substr from position 0 is valid for short and
  // empty lines too.
  return line.substr(0, 1) == "!" || line.substr(0, 2) == "XY" || line.substr(0, 3) == "TIT";
}

// The wavelength table holds at least rows points for every pattern; earlier columns are kept.
void hold_histogram_rows(int32_t rows) {
  fio::Array<float, 2>& t = setup().HIST_LAMBDA;
  const int32_t cols = std::max(dims().npatt, 1);
  // The table only ever grows: one that already covers the rows and the patterns is kept, so
  // reading a short histogram for one pattern does not cut another's.
  if (t.size() != 0 && t.ubound(1) >= rows && t.ubound(2) >= cols) return;
  fio::Array<float, 2> grown;
  grown.allocate_extents({std::max(rows, 1), cols});
  // Points with no earlier value start at zero; the copy below then restores the old ones by row
  // and pattern.
  grown.fill(0.0f);
  if (t.size() != 0)
    for (int32_t c = 1; c <= std::min(t.ubound(2), cols); ++c)
      for (int32_t r = 1; r <= std::min(t.ubound(1), rows); ++r) grown(r, c) = t(r, c);
  t = std::move(grown);
}

// The fixed histogram: wavelengths into the run's table, fluxes into BK.
void read_fixed_histogram(int32_t p) {
  Pattern_Controls& c = pat(p);
  const std::string name = c.Histogram_File_Name.trim();
  fio::LineReader in;
  if (!in.open(name)) stop(" => Error opening the histogram file: " + name);
  // Counts all records, including titles and comments that are skipped later, so it is an upper
  // bound on the points. That allows the size check and the growth of the table before anything is
  // stored.
  const int32_t lines = int32_t(in.record_count());
  if (lines > dims().MaxPOINT) stop(" => Too many points in histogram file: " + name);
  hold_histogram_rows(lines);
  fio::Array<float, 2>& lambda = setup().HIST_LAMBDA;
  Refinement_Arrays& ar = arrays();
  int32_t n = 0;
  std::string rec;
  while (in.next(rec)) {
    std::string_view line(rec);
    // For a blank line the search returns npos. Taking the smaller of that and the length keeps
    // remove_prefix within the string and leaves an empty view.
    line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
    if (skipped_histogram_line(line)) continue;
    ++n;
    // The current values are loaded first because the list read may set both, one or neither of
    // them.
    float w = lambda(n, p), flux = ar.BK(n, p);
    fio::read_list(line, w, flux);  // a line that does not read leaves the point as it was
    lambda(n, p) = w;
    ar.BK(n, p) = flux;
  }
  c.HIST_NPTS = n;
  // The limits are the first and last points as read, not a searched minimum and maximum, so the
  // file has to run in ascending wavelength. Points at 0.8, 1.6 and 2.4 give the limits 0.8 and
  // 2.4 and the norm 1.6. A file without points gives zeros.
  c.Lambda_min = n > 0 ? lambda(1, p) : 0.0f;
  c.Lambda_max = n > 0 ? lambda(n, p) : 0.0f;
  c.Lambda_norm = (c.Lambda_min + c.Lambda_max) / 2.0f;
  out7("(/a)", " => Modelling of incident spectrum with FIXED Histogram");
  out7("(a)", "    The histogram is stored in file: " + name);
  out7("(a,i5,2(a,f10.5),a)", "    It contains ", n, " points between Lambda_min =", c.Lambda_min,
       " and lambda_max =", c.Lambda_max, " angstroms");
}

void write_spectrum(int32_t p) {
  Pattern_Controls& c = pat(p);
  // Inc_Spect is a mode only for 0, 1 and 2. From 3 upward it is itself the number of histogram
  // points.
  if (c.Inc_Spect == 0) {
    out7("(/a)", " => Incident spectrum assumed to be constant and equal to 1.0 for all wavelegths");
  } else if (c.Inc_Spect == 1) {
    out7("(/a)", " => Modelling of incident spectrum with exponential of Chebychev polynomials");
    out7("(a)", "           Lambda_min          Lambda_max         Lambda_norm  (in angstroms)");
    out7("(3f20.5)", c.Lambda_min, c.Lambda_max, c.Lambda_norm);
    out7("(a)", " -> Chebychev coefficients and refinement codes:  ");
    // Sixty coefficients in entries 28 to 87, straight after the absorption block that ends at 27.
    write_coefficient_rows(p, 28, 10);
  } else if (c.Inc_Spect == 2) {
    read_fixed_histogram(p);
  } else if (c.Inc_Spect >= 3) {
    // Capped at IBACP so that a larger count cannot index past the background positions. With
    // Inc_Spect = 5 the fluxes come from entries 28 to 32.
    const int32_t n = std::min(c.Inc_Spect, IBACP);
    out7("(/a)", "=> Histogram coefficients for interpolating the incident spectrum ");
    out7("(a)", "    Wavelength       Flux             Code ");
    for (int32_t k = 1; k <= n; ++k) out7("(2f15.5,f15.2)", c.Bkg_Position(k), coeff(27 + k, p), coeff_code(27 + k, p));
    // As with the file histogram, the range is taken from the end points, so the positions have to
    // be given in ascending order.
    c.Lambda_min = c.Bkg_Position(1);
    c.Lambda_max = c.Bkg_Position(n);
    c.Lambda_norm = (c.Lambda_min + c.Lambda_max) / 2.0f;
  }
}

void write_absorption(int32_t p) {
  const Pattern_Controls& c = pat(p);
  // The coefficient entries are laid out in blocks: 0 to 3 exponential, 4 to 15 horizontal and 16
  // to 27 vertical. Moving one block shifts it into the next or into the spectrum at 28.
  if (c.Abs_Model == 0) {
    out7("(/a)", " => No absorption correction (Transmission factor A=1)");
  } else if (c.Abs_Model == 1) {
    out7("(a)", "!");
    out7("(a)", " => Coefficients for modelling the absorption correction");
    out7("(a)", " -> A, B, C, D coefficients (exponential) and codes");
    out7("(4f12.5)", coeff(0, p), coeff(1, p), coeff(2, p), coeff(3, p));
    out7("(4f12.2)", coeff_code(0, p), coeff_code(1, p), coeff_code(2, p), coeff_code(3, p));
    out7("(a)", " -> Absorption Chebychev coefficients for horizontal variable ");
    write_coefficient_rows(p, 4, 2);
    out7("(a)", " -> Absorption Chebychev coefficients for vertical variable ");
    write_coefficient_rows(p, 16, 2);
    out7("(a)", " ");
  } else if (c.Abs_Model == 2) {
    out7("(/a)", " =>  Absorption Coefficients for pseudo-spherical correction ");
    // Model 2 uses only entries 0 to 5, the same place where model 1 keeps its first coefficients.
    write_coefficient_rows(p, 0, 1);
  }
}

void write_efficiency(int32_t p) {
  const Pattern_Controls& c = pat(p);
  if (c.Det_Eff == 0) {
    out7("(/a)", " => No Efficiency correction (just use 1/cos(Nu))");
  } else if (c.Det_Eff == 1) {
    out7("(/a)", " => Detector Efficiency correction coefficients and codes");
    if (c.Job == 0 || c.Job == 2) out7("(a)", " -> The First coefficient is the synchrotron polarisation: rho ");
    // Two rows from -12 cover entries -12 to -1, ending just below the absorption block.
    write_coefficient_rows(p, -12, 2);
  }
}

}  // namespace

void write_integrated_setup(int32_t p) {
  const Pattern_Controls& c = pat(p);
  out7("(/a,i4)", " => Number of Integrated intensity files to be read: ", c.Laue_Sets);
  for (int32_t k = 1; k <= c.Laue_Sets; ++k) out7("(a,i4,a)", "      -> File #", k, ":" + laue_file_name(k, p));
  out7("(/a,2f9.5,a)", " => Calculated intensities to be generated in the sinTheta/Lambda range: ", c.Thmin, c.Thmax,
       " reciprocal angstroms");
  out7("(a,f9.5,a)", " => The width for indexing is Delta(sinTheta/Lambda): ", c.Delta_SinT_Lamb,
       " reciprocal angstroms");
  // More than a listing step: for a fixed histogram it reads the file and fills the tables, and
  // for Inc_Spect 2 and above it sets the wavelength limits of the pattern.
  write_spectrum(p);
  write_absorption(p);
  write_efficiency(p);
}

}  // namespace kv
