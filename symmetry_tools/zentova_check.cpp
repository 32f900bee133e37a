// The space-group test of the checker: the good reflections of a run, every setting of the
// chosen crystal system tested against the observed absences (the first accepted setting of
// a group number kept), the possible groups ranked (powder: by resolved reflection
// positions; single crystal: by absences), and the result written twice, to the library's
// information window and to the report file (job code + ".spg").
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_math_general.h"
#include "murvlib/murv_messages.h"
#include "murvlib/murv_reflections_utilities.h"
#include "murvlib/murv_string_utilities.h"  // l_case
#include "murvlib/murv_symmetry_tables.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/loaded_files.h"
#include "symmetry_tools/zentova.h"

namespace zentova {

namespace {

constexpr int32_t Min_Good = 5;
constexpr float Min_Step_S = 0.0001f;  // sin(theta)/lambda apart for two distinct powder positions
constexpr float S_Min = 0.01f;         // lower sin(theta)/lambda limit of the ranking

struct Possible_Group {
  int32_t row = 0;
  int32_t number = 0;
  std::string hm;    // 12 characters, first as stored, the rest lower case
  std::string hall;  // the first 15 characters of the table's Hall symbol, as listed
  std::string built; // the whole Hall symbol, from which the group is built
  int32_t absences = 0;
  int32_t positions = 0;
};

std::string padded(std::string s, std::size_t n) {
  s.resize(std::max(s.size(), n), ' ');
  return s;
}


// The two outputs of a run. Lines to the information window lose their trailing blanks there;
// the report keeps each line as written.
class Outputs {
 public:
  explicit Outputs(std::ostream& report) : report_(report) {}
  void both(const std::string& line) {
    window(line);
    report(line);
  }
  void window(const std::string& line) { murv::Append_Info_Window(line); }
  void report(const std::string& line) { report_ << line << '\n'; }

 private:
  std::ostream& report_;
};

void write_header(Outputs& out, const System_Rows& rows, float threshold_percent) {
  const Checker_Settings& s = settings();
  murv::Append_Info_Window("    ", 1);
  const std::string rule = padded("   " + std::string(71, '-'), 75);
  const std::string banner[] = {
      rule,
      padded("     PROGRAM ZENTOVA: attempt to select the possible space groups from", 75),
      padded("                          an experimental Powder Diffraction Pattern", 75),
      padded("                          or a single crystal list of structure factors", 75),
      rule,
      padded("     Korvalin Suite space-group checker (version 0.01, based on Murvlib)", 75),
      rule};
  for (const std::string& line : banner) out.both(line);
  out.both("    ");
  out.both("   Conditions: ");
  out.both("                Input hkl-file      : " + s.hkl_file.trim());
  out.both("                Crystal System      : " + padded(rows.label, 12));
  out.both(std::string("                Check centred cells?: ") + s.centred_letter);
  if (s.powder) {
    out.both(fio::line("(a,f8.4)", "                Maximum angle       : ", s.max_angle));
    out.both(fio::line("(a,f8.4)", "                Number of FWHMs     : ", s.dfw));
  }
  out.both(fio::line("(a,f8.2)", "                Threshold in %      : ", threshold_percent));
  out.both("    ");
  out.both(" => Title of the hkl file: " + s.title.trim());
  out.window("    ");
  out.report("");
}

// Marks the good reflections and lists them in the report; the number of good ones.
int32_t select_good(Reflection_Set& set, Outputs& out) {
  const Checker_Settings& s = settings();
  out.report(" => List of read reflections:");
  out.report("");
  int32_t n_good = 0;
  if (s.powder) {
    out.report("       h   k   l   Intensity       Sigma      2theta       FWHM  Good?");
    if (set.n < 3) return set.n > 0 ? 1 : 0;
    auto row = [&](const Checker_Reflection& r) {
      out.report(fio::line("(4x,3i4,4f12.4,i4)", r.h, r.k, r.l, r.intensity, r.sigma, r.two_theta, r.fwhm,
                           int32_t(r.good)));
    };
    set.refl[0].good = 1;
    row(set.refl[0]);
    n_good = 1;
    for (int32_t j = 1; j < set.n - 1; ++j) {
      Checker_Reflection& r = set.refl[std::size_t(j)];
      const Checker_Reflection& before = set.refl[std::size_t(j - 1)];
      const Checker_Reflection& after = set.refl[std::size_t(j + 1)];
      const float d = s.dfw * (before.fwhm + r.fwhm + after.fwhm) / 3.0f;
      r.good = (r.two_theta - before.two_theta > d && after.two_theta - r.two_theta > d) ? 1 : 0;
      n_good += r.good;
      row(r);
    }
  } else {
    out.report("       h   k   l   Intensity       Sigma    Goodness(1: good)");
    for (int32_t i = 0; i < set.n; ++i) {
      Checker_Reflection& r = set.refl[std::size_t(i)];
      r.good = r.intensity > s.n_sigma * r.sigma ? 1 : 0;
      n_good += r.good;
      out.report(fio::line("(4x,3i4,2f12.4,i4)", r.h, r.k, r.l, r.intensity, r.sigma, int32_t(r.good)));
    }
  }
  return n_good;
}

void too_few_good() {
  const Checker_Settings& s = settings();
  std::string text = "Too few GOOD reflections! \r\n";
  if (s.powder) text += fio::line("(a,f8.4)", "... diminish de value of DFW, now DFW= ", s.dfw);
  else text += "Humm..., re-measure your crystal!";
  murv::Show_Question_Box_Info(text);
}

// Whether the group's absences contradict the observed intensities; counts the absences
// consistent with it.
bool consistent(const Reflection_Set& set, const murv::Space_Group& group, float threshold, int32_t& absences) {
  const bool powder = settings().powder;
  absences = 0;
  for (int32_t i = 0; i < set.n; ++i) {
    const Checker_Reflection& r = set.refl[std::size_t(i)];
    if (powder && r.good == 0) continue;
    if (!murv::hkl_absenti(murv::Vec3i{r.h, r.k, r.l}, group)) continue;
    const bool strong = powder ? true : r.good != 0;
    if (!strong || r.intensity < threshold) ++absences;
    else if (r.intensity > threshold) return false;
  }
  return true;
}

std::vector<Possible_Group> possible_groups(const Reflection_Set& set, const System_Rows& rows, float threshold,
                                            murv::Space_Group& group) {
  const Checker_Settings& s = settings();
  std::vector<Possible_Group> list;
  for (int32_t r = rows.first; r >= 1 && r <= rows.last; ++r) {
    const murv::Space_Group_Setting& row = murv::Spgr_Info(r);
    if (std::any_of(list.begin(), list.end(), [&](const Possible_Group& p) { return p.number == row.number; }))
      continue;
    const std::string hm = fio::adjustl(row.hm_symbol.view());
    const std::string hall = std::string(row.hall_symbol.view().substr(0, 15));
    if (!s.check_centred && (hm.empty() || hm[0] != 'P')) continue;
    // Two Hall symbols of the table have 16 characters (an origin shift "(0 0 -1)"): their
    // first 15 do not build a group, so the group comes from the whole symbol.
    const std::string built = row.hall_symbol.trim();
    murv::Set_SpaceGroup(built, group, std::nullopt, std::nullopt, "HAL");
    if (murv::symmetry_error.failed) continue;
    Possible_Group p;
    if (!consistent(set, group, threshold, p.absences)) continue;
    p.row = r;
    p.number = row.number;
    const std::string h12 = padded(hm, 12).substr(0, 12);
    p.hm = h12.substr(0, 1) + murv::l_case(h12.substr(1));
    p.hm = padded(p.hm, 12);
    p.hall = hall;
    p.built = built;
    list.push_back(std::move(p));
  }
  return list;
}

void write_summary(Outputs& out, int32_t n_good, float max_intensity, float threshold, const System_Rows& rows,
                   std::size_t count) {
  const int32_t tested = rows.first > 0 ? rows.last - rows.first + 1 : 0;
  const std::string lines[] = {
      fio::line("(a,i5)", " => Number of good reflections  : ", n_good),
      fio::line("(a,f12.4)", "    Maximum intensity           : ", max_intensity),
      fio::line("(a,f12.4)", "    Minimum (for observed)      : ", threshold),
      fio::line("(a,i3)", "    Number of Space Group tested: ", tested)};
  out.window("   ");
  out.report("");
  for (const std::string& l : lines) out.both(l);
  out.window("   ");
  out.window("   ");
  out.report("");
  out.both(fio::line("(a,i3,a)", " => LIST OF POSSIBLE SPACE GROUPS, a total of ", int32_t(count),
                     " groups are possible"));
}

// Powder ranking: the number of distinct reflection positions each possible group gives up
// to the largest angle.
void count_positions(std::vector<Possible_Group>& list, const murv::Crystal_Cell& cell, murv::Space_Group& group) {
  const Checker_Settings& s = settings();
  const float s_max = murv::sind_sp(s.max_angle / 2.0f) / s.lambda;
  std::vector<murv::Hkl_Reflect> refl;
  for (Possible_Group& p : list) {
    murv::Set_SpaceGroup(p.built, group, std::nullopt, std::nullopt, "HAL");
    const int32_t room = murv::get_maxnumref(s_max + 0.1f, cell.Vol_cel, std::nullopt, group.multiplicity);
    refl.assign(static_cast<std::size_t>(std::max(room, 1)), murv::Hkl_Reflect{});
    int32_t n = 0;
    murv::hkl_uni_reflect(cell, group, true, S_Min, s_max, "s", n, refl);
    p.positions = 1;
    for (int32_t k = 1; k < n; ++k)
      if (refl[std::size_t(k)].s - refl[std::size_t(k - 1)].s >= Min_Step_S) ++p.positions;
  }
}

void write_table(Outputs& out, std::vector<Possible_Group>& list, const murv::Crystal_Cell* cell,
                 murv::Space_Group& group) {
  const bool powder = settings().powder;
  const std::string rule = "     " + std::string(69, '-');
  out.both(rule);
  out.both(padded(powder ? "     Number(IT)      Hermann-Mauguin Symbol     Hall Symbol         Merit"
                         : "     Number(IT)      Hermann-Mauguin Symbol     Hall Symbol       Absences",
                  74));
  out.both(rule);
  const int32_t n = static_cast<int32_t>(list.size());
  if (n == 0) return;
  std::vector<int32_t> key(list.size()), order(list.size());
  if (powder) count_positions(list, *cell, group);
  for (std::size_t i = 0; i < list.size(); ++i) key[i] = powder ? list[i].positions : list[i].absences;
  murv::sort_i(key, n, order);
  if (powder) {
    const int32_t max_positions = *std::max_element(key.begin(), key.end());
    for (int32_t i = 0; i < n; ++i) {
      const Possible_Group& p = list[std::size_t(order[std::size_t(i)] - 1)];
      const float merit = static_cast<float>(max_positions) / static_cast<float>(p.positions);
      out.both(fio::line("(i10,19x,a12,10x,a15,f8.2)", p.number, p.hm, p.hall, merit));
    }
  } else {
    for (int32_t i = n - 1; i >= 0; --i) {
      const Possible_Group& p = list[std::size_t(order[std::size_t(i)] - 1)];
      out.both(fio::line("(i10,19x,a12,10x,a15,i8)", p.number, p.hm, p.hall, p.absences));
    }
  }
}

// Powder ranking needs the wavelength and the cell; the cell built, or nothing (shown).
bool powder_cell(murv::Crystal_Cell& cell) {
  const Checker_Settings& s = settings();
  if (s.lambda > 0.0f) {
    murv::set_crystal_cell({s.cell[0], s.cell[1], s.cell[2]}, {s.cell[3], s.cell[4], s.cell[5]}, cell);
    if (!murv::crys_error.failed && cell.Vol_cel > 0.0f) return true;
  }
  murv::Show_Error_Box("Powder data need a positive wavelength (Lambda) and a valid cell!");
  return false;
}

void commit_report(fio::AtomicFile& report, const std::string& name) {
  if (const fio::Status st = report.commit(); !st.ok())
    murv::Show_Error_Box("Error writing the report file " + name + ": " + fio::failure_reason(st));
}

}  // namespace

System_Rows rows_of_system(char letter) {
  static const char* const labels[] = {"Monoclinic", "Orthorhombic", "Tetragonal", "Trigonal", "Hexagonal", "Cubic"};
  const std::size_t i = letter == ' ' ? std::string_view::npos : System_Letters.find(letter);
  if (i == std::string_view::npos) return {};
  const auto& r = murv::spgr_system_rows[i + 1];
  return {r[0], r[1], labels[i]};
}

bool Check_Space_Groups() {
  Checker_Settings& s = settings();
  murv::Crystal_Cell cell;
  if (s.powder && !powder_cell(cell)) return true;
  Reflection_Set set;
  if (!Read_Reflections(set)) return true;
  const std::string report_name = s.code.trim() + ".spg";
  // The report never lands on the reflection file or the control file the run read (a code
  // that names the reflection file, a report name that is a link to it): the write gate
  // refuses it in the error box.
  if (!fio::pass_write_gate(report_name).ok()) return true;
  fio::AtomicFile report(report_name);
  if (!report.is_open()) {
    murv::Show_Error_Box("Error opening the report file " + report_name + ": " + fio::failure_reason(report.status()));
    return true;
  }
  Outputs out(report.stream());
  const System_Rows rows = rows_of_system(s.system_letter);
  const float threshold_percent = s.threshold;
  write_header(out, rows, threshold_percent);
  const int32_t n_good = select_good(set, out);
  if (n_good < Min_Good) {
    // Nothing can be told from so few: the report keeps the list read, the box says why,
    // and the program ends.
    commit_report(report, report_name);
    too_few_good();
    return false;
  }
  s.threshold = 0.01f * s.threshold * set.max_intensity;
  auto group = std::make_unique<murv::Space_Group>();
  std::vector<Possible_Group> list = possible_groups(set, rows, s.threshold, *group);
  write_summary(out, n_good, set.max_intensity, s.threshold, rows, list.size());
  write_table(out, list, &cell, *group);
  commit_report(report, report_name);
  return true;
}

}  // namespace zentova
