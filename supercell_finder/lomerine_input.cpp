// The finder's job file (.sat) and the header of its listing (.sup).
#include <cmath>
#include <numbers>

#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_string_utilities_checks.h"
#include "runtime/format.h"
#include "runtime/list.h"
#include "runtime/state_registry.h"
#include "supercell_finder/lomerine_var.h"

namespace lomerine {

namespace {
Lomerine_Var var;
const fio::Registered_State registration{"lomerine::var", fio::State_Scope::Program, [] { var.reset(); }};

constexpr float deg = 3.14159265f / 180.0f;

void listing(Finder_Io& io, const std::string& line) { *io.listing << line << '\n'; }

// The refusal in the window.
[[noreturn]] void stop(Finder_Io& io, const std::string& message) {
  mess(io, message);
  throw Finder_Stop{message};
}

// The job file being read.
struct JobFile {
  fio::LineReader& in;
  Finder_Io& io;

  std::string name() const { return in.name().empty() ? std::string("the job file") : in.name(); }
  // A line the job file's grammar cannot use (missing, unreadable, too many positions): its
  // message alone, which names the item; the job file is the run's one input.
  [[noreturn]] void refuse(const std::string& words) const { stop(io, words); }
  // A value the grammar takes but the searches cannot use: the words, then the job file and
  // the line last read.
  [[noreturn]] void refuse_at_line(const std::string& words) const {
    const std::size_t n = in.line_number();
    stop(io, words + " (" + name() + (n == 0 ? std::string() : ", line " + std::to_string(n)) + ")");
  }
  // Any finite value of a job is taken (the tolerance, cell lengths and angles, the wavelength,
  // the positions and the deltas of the trial cells, the limits of the k box and R_admis); a
  // value that is not finite refuses the line last read.
  void sane(std::initializer_list<float> values, std::string_view what) const {
    for (const float x : values)
      if (const std::string why = murv::number_fault(what, x); !why.empty())
        stop(io, murv::file_line_refusal(name(), int64_t(in.line_number()), why));
  }
  // The next data line, or the refusal's end of the run when the file has none.
  std::string data_line(const char* message) const {
    std::string line;
    if (!lomerine_get_texte(in, line)) refuse(message);
    return line;
  }
};

// A list-directed read of a data line whose missing numbers stay zero (a blank line is a data
// line without values); a number that cannot be read refuses the line with its message.
template <class... T>
void read_lenient(const std::string& line, const JobFile& f, const char* message, T&... values) {
  const fio::Status read = fio::read_list(line, values...);
  if (!read.ok() && !read.end_of_file()) f.refuse(message);
}

// The next data line, read leniently: its end-of-file message is its read-failure message.
template <class... T>
void read_data_line(const JobFile& f, const char* message, T&... values) {
  read_lenient(f.data_line(message), f, message, values...);
}

// A list-directed read of a data line that must hold every value.
template <class... T>
void read_strict(const std::string& line, const JobFile& f, const char* message, T&... values) {
  if (!fio::read_list(line, values...).ok()) f.refuse(message);
}

// d*, tolerance and 2theta of observed line n, from its position in the unit of IDAT.
void derive_line(Job& j, std::size_t n) {
  if (j.IDAT == 1) {
    j.two_theta[n] = j.obs[n];
    j.dstar[n] = 2.0f * std::sin(j.two_theta[n] * 0.5f * deg) / j.lambda;
    j.tol[n] = deg * j.TOL * std::cos(j.two_theta[n] * 0.5f * deg) / j.lambda;
  } else {
    j.dstar[n] = j.obs[n];
    j.tol[n] = j.TOL;
    j.two_theta[n] = 2.0f * std::asin(j.lambda * j.dstar[n] * 0.5f) / deg;
  }
}

// A position must stand where a reflection can: above 0 (its d* divides the R-factor), below
// 180 degrees 2theta, within 2/lambda as a d*; and its share of the expected R-factor must
// stay finite (a position of 1e-40 would give "Inf" in a run that ends as if all went well).
void check_position(const JobFile& f, Job& j, std::size_t n, float& share) {
  if (!(j.obs[n] > 0)) f.refuse_at_line(" => The observed positions must be positive!");
  if (j.IDAT == 1 && j.obs[n] >= 180) f.refuse_at_line(" => A 2theta position must be below 180 degrees!");
  derive_line(j, n);
  if (!std::isfinite(j.two_theta[n])) f.refuse_at_line(" => A d* position must be at most 2/Lambda!");
  share += j.tol[n] / j.dstar[n];
  if (!(j.dstar[n] > 0) || !std::isfinite(100.0f * share))
    f.refuse_at_line(" => The observed position is too small: the expected R-factor would be infinite!");
}

// Whether the three angles make a cell: each between 0 and 180 degrees and together leaving it a
// volume (a flat cell has no reciprocal metric: its reciprocal lengths are infinite).
bool cell_has_volume(const std::array<float, 6>& cell) {
  std::array<double, 3> c{};
  for (std::size_t k = 0; k < 3; ++k) {
    if (!(cell[k + 3] > 0 && cell[k + 3] < 180)) return false;
    c[k] = std::cos(double(cell[k + 3]) * std::numbers::pi / 180.0);
  }
  return 1.0 - c[0] * c[0] - c[1] * c[1] - c[2] * c[2] + 2.0 * c[0] * c[1] * c[2] > 1.0e-6;
}

void read_counts_cell_positions(const JobFile& f, Job& j) {
  read_data_line(f, " => Error reading NOBS, Nsol, Idat, Ind & Kvt", j.NOBS, j.TOL, j.NSOL, j.IDAT, j.IND, j.KVT);
  if (j.NOBS > max_obs) f.refuse(fio::line("(a,i2)", " => Too many lines!, the maximum is: ", max_obs));
  if (j.NOBS < 1) f.refuse_at_line(" => The number of observed lines must be at least 1!");
  if (j.IDAT != 1 && j.IDAT != 2) f.refuse_at_line(" => Idat must be 1 (2theta) or 2 (1/d)!");
  f.sane({j.TOL}, "the tolerance");
  read_data_line(f, " => Error reading cell parameters & Wavelength", j.cell[0], j.cell[1], j.cell[2], j.cell[3],
                 j.cell[4], j.cell[5], j.lambda);
  f.sane({j.cell[0], j.cell[1], j.cell[2], j.cell[3], j.cell[4], j.cell[5]}, "a cell parameter");
  f.sane({j.lambda}, "the wavelength");
  if (j.cell[0] <= 0 || j.cell[1] <= 0 || j.cell[2] <= 0) f.refuse_at_line(" => Cell lengths must be positive!");
  if (!cell_has_volume(j.cell)) f.refuse_at_line(" => The cell angles give the cell no volume!");
  // Finite edges whose volume or metric single precision cannot hold (an edge of 1e38) give
  // every trial cell a reciprocal metric of zeros and NaN: the search would end with no solution.
  murv::Crystal_Cell built;
  murv::set_crystal_cell({j.cell[0], j.cell[1], j.cell[2]}, {j.cell[3], j.cell[4], j.cell[5]}, built);
  if (murv::crys_error.failed) f.refuse_at_line(" => The cell parameters describe no cell!");
  if (j.IDAT == 1 && j.lambda <= 0) f.refuse_at_line(" => The wavelength must be positive with 2theta positions!");
  const char* positions = " => Error reading list of input data (2theta/ d*)";
  float share = 0;  // the positions' sum of tolerance / d* so far
  for (int32_t i = 0; i < j.NOBS; ++i) {
    const auto n = static_cast<std::size_t>(i);
    j.obs[n] = 0;
    // A blank line among the positions holds no position: read as 0 it gave an infinite
    // R-factor, and every line after it was read as the item before it.
    const std::string line = f.data_line(positions);
    if (line.find_first_not_of(" \t") == std::string::npos) f.refuse(positions);
    read_lenient(line, f, positions, j.obs[n]);
    f.sane({j.obs[n]}, "the observed position");
    check_position(f, j, n, share);
  }
}

void read_supercell_lines(const JobFile& f, Job& j) {
  read_data_line(f, " => IaMax, IbMax & IcMax", j.IaMax, j.IbMax, j.IcMax);
  std::string line;
  bool complete = lomerine_get_texte(f.in, line) && fio::read_list(line, j.NTRIALS, j.CSYSTEM).ok();
  complete = complete && lomerine_get_texte(f.in, line) &&
             fio::read_list(line, j.delta[0], j.delta[1], j.delta[2], j.delta[3], j.delta[4], j.delta[5]).ok();
  if (!complete) {
    j.NTRIALS = 1;
    return;
  }
  f.sane({j.delta[0], j.delta[1], j.delta[2], j.delta[3], j.delta[4], j.delta[5]}, "a delta of the trial cells");
  for (std::size_t p = 0; p < 6; ++p) {
    j.lower[p] = j.cell[p] - j.delta[p];
    j.upper[p] = j.cell[p] + j.delta[p];
  }
}

void read_kvector_lines(const JobFile& f, Job& j) {
  const char* lattice = " => Error reading lattice and harmonic index";
  read_strict(f.data_line(lattice), f, lattice, j.ILAT, j.N_harmonic);
  const char* conditions = " => Error reading conditions on k-vector search";
  read_strict(f.data_line(conditions), f, conditions, j.IAXE, j.IXY, j.IZ0, j.IYZ, j.IX0, j.IXZ, j.IY0, j.ICOND);
  if (j.ICOND != 0) {
    const char* ranges = " => Error reading k-vector ranges";
    read_strict(f.data_line(ranges), f, ranges, j.Kx_min, j.Kx_max, j.Ky_min, j.Ky_max, j.Kz_min, j.Kz_max);
    f.sane({j.Kx_min, j.Kx_max, j.Ky_min, j.Ky_max, j.Kz_min, j.Kz_max}, "a limit of the k-vector ranges");
    const char* divisions = " => Error reading number of divisions of k-vector ranges";
    read_strict(f.data_line(divisions), f, divisions, j.N_div_a, j.N_div_b, j.N_div_c);
    const std::array<std::pair<float, int32_t>, 3> axes{
        {{j.Kx_max - j.Kx_min, j.N_div_a}, {j.Ky_max - j.Ky_min, j.N_div_b}, {j.Kz_max - j.Kz_min, j.N_div_c}}};
    for (const auto& [range, div] : axes)
      if (range >= 0.000001f && div <= 0)
        f.refuse_at_line(" => The number of divisions of a k-vector range must be positive!");
  }
  const char* rmax = " => Error reading R-max to output solutions";
  read_strict(f.data_line(rmax), f, rmax, j.R_admis);
  f.sane({j.R_admis}, "R-max");
}

void derive_positions(Job& j) {
  float sum = 0;
  j.s_max = 0;
  for (std::size_t i = 0; i < static_cast<std::size_t>(j.NOBS); ++i) {
    derive_line(j, i);
    sum += j.tol[i] / j.dstar[i];
    j.s_max = std::max(j.s_max, j.dstar[i] + 10.0f * j.tol[i]);
  }
  j.expected_r = 100.0f * sum;
}

void write_header(Finder_Io& io, const Job& j) {
  listing(io, "");
  listing(io, "");
  listing(io, "   " + std::string(45, '*'));
  listing(io, "   *            PROGRAM LOMERINE               *");
  listing(io, "   " + std::string(45, '*'));
  listing(io, "");
  listing(io, " => Title: " + j.title.str());
  listing(io, fio::line("(a,i5)", " => NO. of observations:", j.NOBS));
  if (j.IDAT == 1) {
    listing(io, fio::line("(a,f8.4)", " => Angular tolerance (degrees 2theta):", j.TOL));
  } else {
    listing(io, fio::line("(a,f8.6)", " => Tolerance in 1/d=2sin(theta)/Lambda (1/angstroms):", j.tol[0]));
  }
  listing(io, " => Cell parameters & Lambda:");
  listing(io, fio::line("(a,f10.4,a,f10.4,a,f10.4)", "              a=", j.cell[0], "    b=", j.cell[1], "      c=", j.cell[2]));
  listing(io, fio::line("(a,f10.4,a,f10.4,a,f10.4)", "          alpha=", j.cell[3], " beta=", j.cell[4], "  gamma=", j.cell[5]));
  listing(io, fio::line("(a,f8.5)", "     Wavelength=", j.lambda));
  listing(io, "");
  listing(io, "");
  listing(io, fio::line("(a,i2)", " => Number of solutions to be retained: ", j.NSOL));
  listing(io, " => Input superstructure reflections:");
  listing(io, "");
  listing(io, "    2*Theta      Dstar      Error");
  for (int32_t i = 0; i < j.NOBS; ++i) {
    const auto n = static_cast<std::size_t>(i);
    listing(io, fio::line("(5x,f6.2,5x,f6.4,5x,f6.4,i5)", j.two_theta[n], j.dstar[n], j.tol[n], i + 1));
  }
  listing(io, "");
  listing(io, " => The R_factor used below is defined as:");
  listing(io, "    R_factor= Sum[abs{Sobs-Scal(closest)}/Sobs]    S=2sin(Theta)/Lambda=1/d");
  listing(io, fio::line("(a,i3,a)", "    (where the sum is extended to", j.NOBS, " terms)"));
  const std::string expected = fio::line("(a,f6.4)", " => The expected maximum R-factor for a solution is: ", j.expected_r);
  listing(io, expected);
  mess(io, "");
  mess(io, expected);
  if (j.KVT == 0) {
    listing(io, "");
    listing(io, fio::line("(a,i2,a,i2,a,i2,a)", " => Maximum cell:", j.IaMax, "a x", j.IbMax, "b x", j.IcMax, "c"));
    listing(io, "");
    listing(io, " => The Figure of Merit is defined as:  ");
    listing(io, "    F.O.M.  = 100/(R_factor x NRef)");
    listing(io, "    (where NRef is the total number of generated reflections)");
    listing(io, "");
  } else if (j.KVT == 1) {
    listing(io, "");
    listing(io, fio::line("(a,i2,a,i2)", " => Lattice = ", j.ILAT, " => Harmonic index = ", j.N_harmonic));
    static const char* const centring[] = {" => Primitive lattice", " => Rhombohedral lattice on hexagonal indices",
                                           " => F-Centered lattice", " => I-Centered lattice", " => C-Centered lattice"};
    if (j.ILAT >= 1 && j.ILAT <= 5) listing(io, centring[j.ILAT - 1]);
    if (j.ICOND != 0) {
      listing(io, "");
      listing(io, " => Propagation vector to be searched between:");
      listing(io, fio::line("(a,2f8.4,a)", "     (Kxmin, Kxmax) =  (", j.Kx_min, j.Kx_max, ")"));
      listing(io, fio::line("(a,2f8.4,a)", "     (Kymin, Kymax) =  (", j.Ky_min, j.Ky_max, ")"));
      listing(io, fio::line("(a,2f8.4,a)", "     (Kzmin, Kzmax) =  (", j.Kz_min, j.Kz_max, ")"));
      listing(io, "");
    }
    auto condition = [&](bool on, const char* text) {
      if (!on) return;
      listing(io, "");
      listing(io, text);
    };
    condition(j.IAXE == 1, " => Propagation vector : // A*");
    condition(j.IAXE == 2, " => Propagation vector : // B*");
    condition(j.IAXE == 3, " => Propagation vector : // C*");
    condition(j.IXY == 1, " => Propagation vector : Components X & Y equal");
    condition(j.IYZ == 1, " => Propagation vector : Components Y & Z equal");
    condition(j.IXZ == 1, " => Propagation vector : Components X & Z equal");
    condition(j.IX0 == 1, " => Propagation vector : Component X zero ");
    condition(j.IY0 == 1, " => Propagation vector : Component Y zero ");
    condition(j.IZ0 == 1, " => Propagation vector : Component Z zero ");
  }
  for (const char* line : {"", " => Writing partial results ...", ""}) {
    listing(io, line);
    mess(io, line);
  }
}

}  // namespace

void Lomerine_Var::reset() {
  job = Job{};
  cell = {};
  metric = Metric{};
  refl.clear();
  NGEN = Hmax = Kmax = Lmax = 0;
  random = std::mt19937{};
}

Lomerine_Var& lomerine_var() { return var; }

void mess(Finder_Io& io, const std::string& text) {
  std::string line = fio::trim(text);
  if (line.size() > 132) line.resize(132);
  io.window(line);
}

bool lomerine_get_texte(fio::LineReader& in, std::string& line) {
  std::string rec;
  while (in.next(rec)) {
    if (!rec.empty() && rec.back() == '\r') rec.pop_back();
    if (rec.size() > 120) rec.resize(120);
    line = fio::adjustl(rec);
    if (!line.empty() && line[0] == '!') continue;
    return true;
  }
  line.clear();
  return false;
}

void input_data(fio::LineReader& in, Finder_Io& io) {
  Job& j = var.job;
  j = Job{};
  const JobFile f{in, io};
  std::string title;
  if (!in.next(title)) f.refuse_at_line(" => Error reading the title: the job file is empty");
  if (!title.empty() && title.back() == '\r') title.pop_back();
  j.title = title;
  read_counts_cell_positions(f, j);
  if (j.KVT == 0) read_supercell_lines(f, j);
  if (j.KVT == 1) read_kvector_lines(f, j);
  derive_positions(j);
  write_header(io, j);
}

}  // namespace lomerine
