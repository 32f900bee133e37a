// The CFL structure reader (cell, space group and atoms of one phase) and the job
// description of a CFL file.
#include <cmath>
#include <limits>
#include <vector>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_structure_files.h"
#include "runtime/format.h"

namespace murv {

namespace {

// Reads one phase of a CFL text into a cell, a space group and an atom list, and can also describe
// the file's patterns, phases and commands. A first scan notes the lines where phases start and
// counts the atom lines; the chosen phase's range of 1-based line numbers is then handed to the
// readers. Cell, group and atoms are read in that order, because site multiplicities need the
// group and tensor conversions need the cell. Failures are left in err_strfile, which is tested
// after each reader. The job description gathers its line numbers before it sizes and fills its
// arrays.
constexpr float default_lambda = 1.5405f;  // the job description's default wavelength
constexpr double pi = 3.141592653589793;
constexpr int32_t max_phases = 20;

std::string left_upper(std::string_view s) {
  std::size_t b = s.find_first_not_of(' ');
  // The npos test must come first, since substr throws when its start lies past the end of the
  // text.
  return b == std::string_view::npos ? std::string() : u_case(s.substr(b));
}

std::string left(std::string_view s) {
  std::size_t b = s.find_first_not_of(' ');
  return b == std::string_view::npos ? std::string() : std::string(s.substr(b));
}

// Characters from..to (1-based, inclusive) of a text, blank when it is shorter.
std::string columns(std::string_view s, std::size_t from, std::size_t to) {
  // The guard keeps substr from throwing on a short text. A text that ends before column `to` is
  // simply cut at its end: columns 7 to 120 of "TITLE QUARTZ" give "QUARTZ".
  if (s.size() < from) return "";
  return std::string(s.substr(from - 1, to - from + 1));
}

// The three counts in job must be set before this call, because they give the array extents. The
// command array is left alone when there are no commands.
void allocate_patterns(Job_Info& job) {
  const int32_t n = job.n_patterns;
  job.pattern_kind.allocate_extents({n});
  for (auto* a : {&job.stl_range, &job.q_range, &job.d_range, &job.twotheta_range, &job.energy_range, &job.tof_range,
                  &job.wavelengths})
    a->allocate_extents({n});
  for (auto* a : {&job.ratio, &job.dtt1, &job.dtt2}) a->allocate_extents({n});
  job.phase_name.allocate_extents({job.n_phases});
  if (job.n_commands > 0) job.command.allocate_extents({job.n_commands});
}

// sin(theta)/lambda, Q and d from the 2-theta limits of an angle-dispersive pattern.
void constant_wavelength(Job_Info& job, int32_t p, float l1, float l2, float ratio, float tt_low, float tt_high) {
  job.wavelengths(p) = {l1, l2};
  job.ratio(p) = ratio;
  job.twotheta_range(p) = {tt_low, tt_high};
  const double deg = pi / 180.0;
  // Half of 2-theta enters the sine, the lower limit with l1 and the upper with l2. For 120
  // degrees and 1.5405 this gives 0.8660 / 1.5405 = 0.562.
  float s_low = static_cast<float>(std::sin(0.5 * double(tt_low) * deg) / double(l1));
  float s_high = static_cast<float>(std::sin(0.5 * double(tt_high) * deg) / double(l2));
  job.stl_range(p) = {s_low, s_high};
  // d = 1 / (2 s) falls as s rises, so the limits change places: s_high 0.562 gives the lower d,
  // 0.889. A lower angle of 0 makes s_low 0 and the upper d infinite.
  job.d_range(p) = {0.5f / s_high, 0.5f / s_low};
  job.q_range(p) = {static_cast<float>(4 * pi * double(s_low)), static_cast<float>(4 * pi * double(s_high))};
}

// d from a flight time t = dtt1 d + dtt2 d^2 (the positive root).
float tof_to_d(float t, float dtt1, float dtt2) {
  // A near-zero quadratic term would make the division by 2 dtt2 below blow up, so the linear law
  // is used instead.
  if (std::abs(dtt2) < 1e-12f) return t / dtt1;
  double disc = double(dtt1) * double(dtt1) + 4.0 * double(dtt2) * double(t);
  if (disc < 0) return t / dtt1;
  // With dtt1 = 1000, dtt2 = 10 and t = 2040 the root of disc is 1040, and 40 / 20 gives d = 2.
  return static_cast<float>((-double(dtt1) + std::sqrt(disc)) / (2.0 * double(dtt2)));
}

// Needs d_range(p) to be filled already. The limits swap again: d from 1 to 4 gives
// sin(theta)/lambda from 0.125 to 0.5.
void from_d(Job_Info& job, int32_t p) {
  const Value_Range d = job.d_range(p);
  job.stl_range(p) = {0.5f / d.high, 0.5f / d.low};
  job.q_range(p) = {static_cast<float>(4 * pi * double(job.stl_range(p).low)),
                    static_cast<float>(4 * pi * double(job.stl_range(p).high))};
}

// One PATT_ line: false when the format finder refuses it.
bool read_pattern(Job_Info& job, int32_t p, std::string_view line) {
  // The first seven columns hold the tag, as in "PATT_1 ", so the pattern kind starts at column 8.
  std::string text = columns(left_upper(line), 8, 256);
  std::string fmt(60, ' ');
  FindFMT(nullptr, fio::CharSpan(text), "9FFFFF", fio::CharSpan(fmt));
  if (findfmt_error_code != 0) return false;
  fio::FStr<9> kind;
  float w[5] = {0, 0, 0, 0, 0};
  if (!fio::read(text, fio::trim(fmt), kind, w[0], w[1], w[2], w[3], w[4]).ok()) return false;
  job.pattern_kind(p) = kind.view();
  const std::string k = u_case(kind.trimmed());
  if (k == "XRAY_2THE" || k == "NEUT_2THE" || k == "XRAY_SXTA" || k == "NEUT_SXTA") {
    float l1 = w[0] <= 0.000001f ? default_lambda : w[0];
    float l2 = w[1], ratio = w[2];
    // Without a second wavelength the first serves for both and the ratio is 0, whatever ratio was
    // written.
    if (w[1] <= 0.000001f) {
      l2 = l1;
      ratio = 0;
    }
    // An upper angle that is not above the lower one is replaced by 120 degrees.
    constant_wavelength(job, p, l1, l2, ratio, w[3], w[3] >= w[4] ? 120.0f : w[4]);
  } else if (k == "NEUT_TOF") {
    float dtt1 = w[0] <= 0.000001f ? 1000.0f : w[0], dtt2 = w[1];
    // An upper time that is not above the lower becomes twice the lower one's size, so 2000 and 0
    // give 2000 to 4000.
    float upper = w[2] >= w[3] ? 2 * std::abs(w[2]) : w[3];
    job.dtt1(p) = dtt1;
    job.dtt2(p) = dtt2;
    job.tof_range(p) = {w[2], upper};
    job.d_range(p) = {tof_to_d(w[2], dtt1, dtt2), tof_to_d(upper, dtt1, dtt2)};
    from_d(job, p);
  } else if (k == "XRAY_ENER") {
    float c = w[0] <= 0.000001f ? 12.4f : w[0];
    job.dtt1(p) = c;
    job.dtt2(p) = 0;
    job.energy_range(p) = {w[2], w[3]};
    // The substitutes keep the divisions below away from zero; energy_range keeps the numbers as
    // read. With c = 12.4 and both limits 0, d runs from 6.2 to 1240.
    float lower = w[2] <= 0.00001f ? 0.01f : w[2], upper = w[3] <= 0.00001f ? 2.0f : w[3];
    job.d_range(p) = {c / upper, c / lower};
    from_d(job, p);
  }
  return true;
}

}  // namespace

void Reset_Job_Info(Job_Info& job) { job = Job_Info{}; }

void Cfl_Get_Job_Info(Const_Text_List lines, int32_t n_ini, int32_t n_end, Job_Info& job) {
  Reset_Job_Info(job);
  init_findfmt(n_ini);
  job.title = " General Job: Murvlib";
  std::vector<int32_t> phase_lines, command_lines, pattern_lines;
  const int32_t last = std::min<int32_t>(n_end, static_cast<int32_t>(lines.size()));
  for (int32_t i = n_ini; i <= last; ++i) {
    // The text is in upper case here, so a title loses its original case. Phase names and commands
    // are fetched again through left(), which keeps it.
    std::string l = columns(left_upper(lines.view(static_cast<std::size_t>(i))), 1, 120);
    if (l.rfind("TITLE", 0) == 0) job.title = columns(l, 7, 120);
    else if (l.rfind("PHASE_", 0) == 0) phase_lines.push_back(i);
    else if (l.rfind("CMDL", 0) == 0) command_lines.push_back(i);
    else if (l.rfind("PATT_", 0) == 0) pattern_lines.push_back(i);
    // NPATT is accepted: the number of patterns is that of the PATT_ lines.
  }
  // At least one pattern and one phase are counted, so that entry 1 exists for the defaults filled
  // in below.
  job.n_patterns = std::max<int32_t>(1, static_cast<int32_t>(pattern_lines.size()));
  job.n_phases = std::max<int32_t>(1, static_cast<int32_t>(phase_lines.size()));
  job.n_commands = static_cast<int32_t>(command_lines.size());
  allocate_patterns(job);
  if (pattern_lines.empty()) {
    job.pattern_kind(1) = "XRAY_2THE";
    constant_wavelength(job, 1, default_lambda, default_lambda, 0, 0, 120);
  }
  for (std::size_t k = 0; k < pattern_lines.size(); ++k)
    if (!read_pattern(job, static_cast<int32_t>(k + 1), lines.view(static_cast<std::size_t>(pattern_lines[k]))))
      return;
  for (std::size_t k = 0; k < phase_lines.size(); ++k)
    job.phase_name(static_cast<int32_t>(k + 1)) = columns(left(lines.view(static_cast<std::size_t>(phase_lines[k]))), 8, 120);
  if (phase_lines.empty()) job.phase_name(1) = job.title.view();
  for (std::size_t k = 0; k < command_lines.size(); ++k)
    job.command(static_cast<int32_t>(k + 1)) = columns(left(lines.view(static_cast<std::size_t>(command_lines[k]))), 8, 120);
}

void Cfl_Get_Structure(Const_Text_List lines, int32_t nlines, Crystal_Cell& cell, Space_Group& space_group,
                       Atom_Site_List& atoms, std::string_view frame, int32_t iphase, Job_Info* job) {
  if (job) Reset_Job_Info(*job);
  Free_Atom_List(atoms);
  atoms.natoms = 0;
  nlines = std::min<int32_t>(nlines, static_cast<int32_t>(lines.size()));
  // Phase p runs from entry p to entry p+1 of the table, both included.
  std::vector<int32_t> table(max_phases + 1, nlines);
  table[0] = 1;
  int32_t n_phase_lines = 0, n_atom_lines = 0;
  for (int32_t i = 1; i <= nlines; ++i) {
    std::string l = left_upper(lines.view(static_cast<std::size_t>(i)));
    if (l.rfind("PHASE_", 0) == 0) {
      if (n_phase_lines >= max_phases) {
        err_strfile.set(" Too many phases in the CFL file: at most " + std::to_string(max_phases));
        return;
      }
      table[static_cast<std::size_t>(n_phase_lines++)] = i;
    }
    // Atom lines of all phases are counted, which gives an upper bound for the phase asked for.
    if (l.rfind("ATOM", 0) == 0) ++n_atom_lines;
  }
  if (n_atom_lines > 0) Alloc_Atom_List(n_atom_lines, atoms);
  atoms.natoms = 0;
  int32_t p = iphase > 0 ? iphase : 1;
  if (p > max_phases) {
    err_strfile.set(" Phase " + std::to_string(p) + " asked of a CFL file: at most " + std::to_string(max_phases));
    return;
  }
  const int32_t n_ini = table[static_cast<std::size_t>(p - 1)], n_end = table[static_cast<std::size_t>(p)];
  if (job) Cfl_Get_Job_Info(lines, n_ini, n_end, *job);
  Init_Err_StrFile();
  Cfl_Get_Cell(lines, n_ini, n_end, cell, frame);
  if (err_strfile.failed) return;
  std::string symbol;
  Cfl_Get_Space_Group(lines, n_ini, n_end, symbol);
  if (err_strfile.failed) return;
  Set_SpaceGroup(symbol.substr(0, 20), space_group);
  // A group that does not build is a failure, never a structure without operators.
  if (symmetry_error.failed || space_group.multiplicity <= 0) {
    err_strfile.set(" => Space group not built: " + fio::trim(fio::adjustl(symmetry_error.text())));
    return;
  }
  // A file without atoms is no failure: the cell and space group are already filled.
  if (n_atom_lines == 0) return;
  Cfl_Get_Atoms_Aniso(lines, n_ini, n_end, atoms);
  if (err_strfile.failed || atoms.natoms == 0) return;
  for (int32_t i = 1; i <= atoms.natoms; ++i) {
    Atom_Site& a = atoms.atom(i);
    a.mult = get_multip_pos(a.x, space_group);
    // An occupancy of practically zero is replaced by the site's share of the general position:
    // multiplicity 4 in a group of 8 gives 0.5.
    if (a.occ < 0.00001f) a.occ = static_cast<float>(a.mult) / static_cast<float>(space_group.multiplicity);
    if (a.thermal_type.trimmed() != "aniso") continue;
    if (a.u_type.trimmed() == "u_ij") a.u = convert_u_betas(a.u, cell);
    else if (a.u_type.trimmed() == "b_ij") a.u = convert_b_betas(a.u, cell);
    // Both conversions end in betas, and a tensor with another label is kept unchanged and taken
    // as beta.
    a.u_type = "beta";
  }
}

}  // namespace murv
