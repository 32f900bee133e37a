// Pattern writers: the free layout with integer counts, the G41 instrument layout and the
// XYSIGMA layout. Each file is built whole and then replaces any file of that name at once.
#include <cmath>
#include <sstream>
#include <string>

#include "murvlib/murv_pattern_files.h"
#include "murvlib/pattern_files/murv_pattern_files_detail.h"

namespace murv {

using namespace pattern_detail;

namespace {

// The standard deviations of points 1..npts.
fio::Items deviations(const Diffraction_Pattern& p) {
  fio::Items items;
  for (int32_t i = 1; i <= p.npts; ++i) items << std::sqrt(p.sigma(i));
  return items;
}

fio::Items values(const fio::Array<float, 1>& a, int32_t n) {
  fio::Items items;
  for (int32_t i = 1; i <= n; ++i) items << a(i);
  return items;
}

// Writes the content in place of the file; the module's error when that fails.
void commit(std::string_view filename, const std::ostringstream& os) {
  const std::string name = fio::trim(filename);
  if (const fio::Status st = fio::write_file_atomic(name, os.str()); !st.ok())
    fail(" Error opening the file: " + name + " for writing! (" + fio::failure_reason(st) + ")");
}

}  // namespace

void Write_Pattern_Free(std::string_view filename, const Diffraction_Pattern& p) {
  Clear_Pattern_Error();
  std::ostringstream os;
  const std::string title = p.title.trim();
  fio::write(os, "(1x,f14.6,1x,f14.6,1x,f14.6,2x,a)", p.xmin, p.step, p.xmax, title);
  fio::Items counts;
  for (int32_t i = 1; i <= p.npts; ++i) counts << fio::nint(p.y(i));
  if (p.npts > 0) fio::write(os, "(10i8)", counts);
  commit(filename, os);
}

void Write_Pattern_Instrument(std::string_view filename, const Diffraction_Pattern& p, std::optional<bool> with_sigma) {
  Clear_Pattern_Error();
  std::ostringstream os;
  os << p.title.trimmed() << '\n';
  const std::string kind_line = p.data_kind.trim() + " " + p.scattering_variable.trim() + ", Wavelength (angstroms): ";
  fio::write(os, "(a,f10.5)", kind_line, p.lambda1);
  os << "! Npoints TSample  TSetting Variance    Norm-Monitor           Monitor\n";
  const bool too_high = p.ymax > 1.0e9f;
  if (too_high) fio::write(os, "(a,f16.1)", "!  Warning! Maximum number of counts above the allowed format ", p.ymax);
  // Column 5 is what the reader takes as the monitor: the normalisation monitor, or the
  // monitor itself when the pattern has none.
  const float column5 = p.norm_monitor != 0.0f ? p.norm_monitor : p.monitor;
  fio::write(os, "(i6,1x,2f10.3,i5,2f18.1)", p.npts, p.tsample, p.tsetting, with_sigma ? 1 : 0, column5, p.monitor);
  fio::write(os, "(3f12.5)", p.xmin, p.step, p.xmax);
  if (p.npts > 0) fio::write(os, "(8f14.2)", values(p.y, p.npts));
  if (with_sigma && p.npts > 0) fio::write(os, "(8f14.2)", deviations(p));
  commit(filename, os);
  if (too_high && !pattern_error.failed)
    fail(" Too high counts ... format error in the file: " + fio::trim(filename) + " at writing!");
}

void Write_Pattern_XYSigma(std::string_view filename, const Diffraction_Pattern& p) {
  Clear_Pattern_Error();
  std::ostringstream os;
  os << "XYDATA\n"
     << "TITLE " << p.title.trimmed() << '\n'
     << "COND: " << p.data_kind.trimmed() << '-' << p.scattering_variable.trimmed() << '-' << p.instrument.trimmed()
     << '\n'
     << "FILE: " << fio::trim_view(filename) << '\n';
  fio::write(os, "(a,2f10.3)", "TEMP", p.tsample, p.tsetting);
  fio::write(os, "(a,2f8.4,i3,f8.5,a)", "INTER ", 1.0f, 1.0f, p.constant_step ? 2 : 0, 0.0f,
             " <- internal multipliers for X, Y-Sigma, Interpol, StepIn");
  fio::write(os, "(a,f12.2,i8)", "! MONITOR & N POINTS ", p.monitor, p.npts);
  os << "! Scatt. Var., Profile Intensity, Standard Deviation \n";
  fio::write(os, "(a,a10,a)", "!     ", p.scattering_variable, "        Y          Sigma ");
  for (int32_t i = 1; i <= p.npts; ++i) fio::write(os, "(3f14.5)", p.x(i), p.y(i), std::sqrt(p.sigma(i)));
  commit(filename, os);
}

}  // namespace murv
