// The job lines of the control file and what follows them up to the per-pattern lines: the
// weighting lines, data and resolution file names, the per-pattern limits, the output
// options with the profile-intensity file name, and the adjustments of the run mode, the
// windowed live plot and the sequential mode.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

#include "murvlib/murv_string_utilities.h"
#include "murvlib/murv_symmetry_tables.h"
#include "refinement/run/kv_array_allocation.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/control_file/kv_pcr_lines.h"
#include "refinement/control_file/kv_pcr_reader.h"
#include "refinement/control_file/kv_pcr_reader_detail.h"
#include "refinement/run/kv_run.h"
#include "runtime/line_reader.h"
#include "runtime/list.h"
#include "runtime/text.h"

namespace kv {

namespace {

constexpr int32_t Weighting_Lines = 3;
constexpr int32_t Cry_Integrated = 1, Cry_Annealing = 3, Cry_Single_Crystal = 4;
constexpr int32_t Uni_Laue = 10;
constexpr int32_t Live_Plot = 4;
constexpr float Default_A = 0.2f, Default_A_Single = 0.1f;

// The scattering variable of a pattern: 0 2theta, 1 time of flight, 2 energy, 10 Laue. Any
// other value would be read back as 2theta by some readers and not by others.
bool uni_known(const Pattern_Controls& c, int32_t p) {
  if (c.Uni == 0 || c.Uni == 1 || c.Uni == 2 || c.Uni == Uni_Laue) return true;
  pcr_error({" => Uni of pattern" + pcr::i3(p) + " is" + pcr::i4(c.Uni) +
             ": 0 (2theta), 1 (time of flight), 2 (energy) or 10 (Laue) expected"});
  return false;
}

// The profile function and the preferred-orientation model of a pattern: the calculations
// know no other, and would stop at the first reflection, far from the line that gave them.
bool models_known(const Pattern_Controls& c, int32_t p) {
  const std::string whose = " of pattern" + pcr::i3(p);
  return pcr_choice_known("Npr" + whose, c.Npr, 0, pcr::Largest_Npr, "a profile function") &&
         pcr_choice_known("Nor" + whose, c.Nor, 0, pcr::Largest_Nor, "a preferred-orientation model");
}

// The displacement-geometry flag: Job 1 or 3, or Ilo 3 or -2.
void set_cos2t(Pattern_Controls& c) { c.Cos2T_Flag = c.Job == 1 || c.Job == 3 || c.Ilo == 3 || c.Ilo == -2; }

bool check_limits_of_job_line() {
  const Run_Controls& r = runc();
  if (r.Nre < 0) {
    pcr_error({" => The number of limit lines (Nre) cannot be negative"});
    return false;
  }
  if (r.Nph > NPHT) {
    pcr_limit_error("number of phases", NPHT);
    return false;
  }
  if (r.Nre > dims().MaxPARAM) {
    pcr_limit_error("number of limit lines (Nre)", dims().MaxPARAM);
    return false;
  }
  return true;
}

// The counts of background points and excluded regions, on the line that gives them: within
// their tables, and no negative count of regions (it reads as none but cannot be written back).
bool excluded_count_known(const Pattern_Controls& c, int32_t p) {
  if (std::abs(c.Nba) > IBACP) {
    pcr_error({"         Number of backg. points/pattern:" + pcr::i4(std::abs(c.Nba)),
               " Maximum Number of backg. points/pattern:" + pcr::i4(IBACP), " Too many background points "});
    return false;
  }
  if (c.Nex > IEXCL) {
    pcr_error({"          Number of excl. regions/pattern: " + pcr::i4(c.Nex),
               "  Maximum number of excl. regions/pattern: " + pcr::i4(IEXCL), " Too many excluded regions "});
    return false;
  }
  if (c.Nex >= 0) return true;
  pcr_error({" => The number of excluded regions (Nex) of pattern" + pcr::i3(p) + " cannot be negative"});
  return false;
}

// The weighting record of a pattern whose WGHT line is missing or does not read.
WeightingRecord default_weighting(float a) { return WeightingRecord{false, a, 0, 0, 0, 0, 1.0f / 3.0f}; }

// One block of weighting lines: the WGHT lines in a row (comments passed over), each read into
// the list, or as the default when it does not read; the first other line is given back. A
// line with a value that is not a finite number ends the reading.
bool read_weighting_block(std::vector<WeightingRecord>& block, float default_a, int32_t first_pattern) {
  for (;;) {
    PcrLine line;
    if (!pcr_text_line(line, PcrSkip::Bang)) {
      pcr_end_of_file("WGHT line of pattern" + pcr::i3(first_pattern));
      return false;
    }
    const std::string_view key = line.sub_view(1, 4);
    if (key != "WGHT" && key != "Wght" && key != "wght") {
      pcr_give_back();
      return true;
    }
    WeightingRecord v;
    fio::FStr<6> word;
    if (fio::read_list(line.view().substr(4), v.a, v.b, v.c, v.d, v.e, v.f, word).ok()) {
      if (!pcr_finite_list("The coefficients of a WGHT line", {v.a, v.b, v.c, v.d, v.e, v.f})) return false;
      for (int32_t k = 0; const float x : {v.a, v.b, v.c, v.d, v.e, v.f}) pcr_note_number(x, ++k);
      v.Refine = word == "refine";
      block.push_back(v);
    } else {
      block.push_back(default_weighting(default_a));
    }
  }
}

// The weighting lines of the patterns with scheme 3, in pattern order: the writer writes one
// WGHT line per such pattern, all in one block, so the block's lines go to those patterns one
// by one. A block with more lines than patterns keeps its last lines (several lines for one
// pattern overwrite each other, the last counts); a pattern left without a line gets the
// default record.
bool read_weighting_lines(const std::vector<int32_t>& patterns, float default_a) {
  if (patterns.empty()) return true;
  std::vector<WeightingRecord> block;
  if (!read_weighting_block(block, default_a, patterns.front())) return false;
  const std::size_t skip = block.size() > patterns.size() ? block.size() - patterns.size() : 0;
  for (std::size_t i = 0; i < patterns.size(); ++i)
    arrays().WGHT(patterns[i]) = skip + i < block.size() ? block[skip + i] : default_weighting(default_a);
  return true;
}

// Single layout: one line of 19 columns, then its weighting lines at once.
bool read_single_job_line() {
  Run_Controls& r = runc();
  Pattern_Controls& c = pat(1);
  int32_t opt = 0, aut = 0;
  if (!pcr_typed_line("iiiiiiiiiiiiiiiiiii", c.Job, c.Npr, r.Nph, c.Nba, c.Nex, c.Nsc, c.Nor, r.Dum, c.Iwg, c.Ilo,
                      r.Ias, c.Res, c.Ste, r.Nre, r.Cry, c.Uni, c.Cor, opt, aut))
    return false;
  model().Job_Line(1) = murv::findfmt_line_number;
  if (!uni_known(c, 1) || !excluded_count_known(c, 1) || !models_known(c, 1)) return false;
  r.Opt = opt == 1;
  codes().Aut = aut == 1;
  if (c.Uni == Uni_Laue && r.Cry == 0) r.Cry = Cry_Integrated;
  set_cos2t(c);
  if (!check_limits_of_job_line()) return false;
  return c.Iwg != Weighting_Lines || read_weighting_lines({1}, Default_A_Single);
}

// Multi layout: the global line, then one line per pattern.
bool read_multi_job_lines() {
  Run_Controls& r = runc();
  int32_t opt = 0, aut = 0;
  if (!pcr_typed_line("iiiiiii", r.Nph, r.Dum, r.Ias, r.Nre, r.Cry, opt, aut)) return false;
  r.Opt = opt == 1;
  codes().Aut = aut == 1;
  if (!check_limits_of_job_line()) return false;
  for (int32_t p = 1; p <= dims().npatt; ++p) {
    Pattern_Controls& c = pat(p);
    int32_t integrated = 0;
    if (!pcr_typed_line("iiiiiiiiiiiiii", c.Job, c.Npr, c.Nba, c.Nex, c.Nsc, c.Nor, c.Iwg, c.Ilo, c.Res, c.Ste, c.Uni,
                        c.Cor, c.Anm, integrated) ||
        !uni_known(c, p) || !excluded_count_known(c, p) || !models_known(c, p))
      return false;
    model().Job_Line(p) = murv::findfmt_line_number;
    c.Integrated_Flag = integrated != 0;
    set_cos2t(c);
  }
  return true;
}

// A data-file line, read whole, split where the extension of the file's own name starts (a
// folder's name may hold dots; pcr::data_extension_dot); without a dot ".dat" when that file
// exists, else ".int". The file must then exist. The line gives the pattern its file, pattern
// 1 included: a data file named on the command line (kv2k job data) set only the first slot
// before the control file was read, and the line replaces it. A sequential run ignores the
// line, and each pattern takes the series' current file of slot 1.
bool read_data_file_name(int32_t p) {
  std::string name_line;
  if (!pcr_name_line(name_line, PcrSkip::Bang, true)) {
    pcr_end_of_file("data file name of pattern" + pcr::i3(p));
    return false;
  }
  Front_State& f = front();
  if (f.Sequential_Flag == 1) {
    f.File_Code(p) = f.File_Code(1);
    f.Data_File_Ext(p) = f.Data_File_Ext(1);
    return true;
  }
  const std::string_view text = fio::trim_view(name_line);
  const std::size_t dot = pcr::data_extension_dot(text);
  std::string name(fio::trim_view(text.substr(0, dot)));
  std::string ext;
  if (dot != std::string_view::npos) ext = text.substr(dot);
  if (!pcr_name_fits(name, std::remove_cvref_t<decltype(f.File_Code(p))>::width,
                     "The name of the data file of pattern" + pcr::i3(p)))
    return false;
  // ".dat" only where a regular file stands under that name (never for a name that holds a
  // NUL byte, which names no file).
  if (dot == std::string_view::npos) ext = pcr::named_file_fault(name + ".dat").empty() ? ".dat" : ".int";
  f.File_Code(p) = name;
  f.Data_File_Ext(p) = ext;
  const std::string file = name + ext;
  const std::string fault = pcr::named_file_fault(file, true);
  if (fault.empty()) return true;
  // A computed pattern reads no data file, and the control file a run writes for it names the
  // job code without an extension (a classic-layout simulation saved in the multi-pattern
  // layout): such a name is kept as it was written, with a blank extension, so that the file
  // runs again.
  if (dot == std::string_view::npos && computed_pattern(pat(p)) && !name.empty() && !pcr::names_no_file(name)) {
    f.Data_File_Ext(p) = "";
    return true;
  }
  pcr_error({" The data file: " + fio::visible_name(file) + fault + " -> Pattern#" + pcr::i3(p)});
  return false;
}

// The scattering entries refused beyond their table, the space-group table,
// the one-pattern runs, the edge factor and the phase count.
bool after_file_names() {
  Run_Controls& r = runc();
  for (int32_t p = 1; p <= dims().npatt; ++p)
    if (std::abs(pat(p).Nsc) > N_SPE) {
      pcr_limit_error("scattering-factor entries of pattern" + pcr::i3(p), N_SPE);
      return false;
    }
  murv::set_spgr_info();
  if (r.Cry != 0) {
    dims().npatt = 1;
    for (Pattern_Controls& c : model().Patterns) c.Npr = c.Nba = c.Nex = c.Res = c.Ste = 0;
    r.Dum = 0;
  }
  if (r.Dum == 3)
    for (Pattern_Controls& c : model().Patterns) c.Excl_Edge_Factor = 1.0f;
  if (r.Nph == 0) r.Nph = 1;
  if (r.Nph < 0) {
    pcr_error({" => The number of phases (Nph) cannot be negative"});
    return false;
  }
  return true;
}

// The resolution file names.
bool read_resolution_file_names() {
  for (int32_t p = 1; p <= dims().npatt; ++p) {
    if (pat(p).Res == 0) continue;
    std::string name_line;
    if (!pcr_name_line(name_line, PcrSkip::Bang, true)) {
      pcr_missing_line_error({" Error reading the name of resolution file of pattern " + pcr::i3(p)});
      return false;
    }
    const std::string name = fio::trim(name_line);
    run().Irf_File_Name(p) = name;
    if (const std::string fault = pcr::named_file_fault(name); !fault.empty()) {
      pcr_error({" The IRF file: " + fio::visible_name(name) + fault + " -> Pattern#" + pcr::i3(p)});
      return false;
    }
  }
  return true;
}

// Background sign and file flag, the limits of points and regions, the resolution file.
bool pattern_limits_and_resolution() {
  for (int32_t p = 1; p <= dims().npatt; ++p) {
    Pattern_Controls& c = pat(p);
    c.Bkg_Sign = c.Nba < 0 ? -1 : 1;
    c.Nba = std::abs(c.Nba);
    c.Bkg_File_Flag = (c.Nba == 1 && c.Bkg_Sign == 1) || ((c.Nba == 2 || c.Nba == 3) && c.Bkg_Sign == -1);
    if (c.Nba > IBACP) {
      pcr_error({"         Number of backg. points/pattern:" + pcr::i4(c.Nba),
                 " Maximum Number of backg. points/pattern:" + pcr::i4(IBACP), " Too many background points "});
      return false;
    }
    if (c.Nex > IEXCL) {
      pcr_error({"          Number of excl. regions/pattern: " + pcr::i4(c.Nex),
                 "  Maximum number of excl. regions/pattern: " + pcr::i4(IEXCL), " Too many excluded regions "});
      return false;
    }
    if (c.Res != 0) {
      run_pattern_irf_reader(p);
      if (Run_Failed()) return false;
    }
  }
  return true;
}

// The Ioc rule and the profile-intensity file name after an output line of pattern p.
bool after_output_line(int32_t p) {
  Pattern_Controls& c = pat(p);
  if (c.Res != 0 && c.Ioc == 0) c.Ioc = 1;
  if (c.Ipr == -1) c.Spr_File_Name = front().Job_Code();
  if (c.Ipr != -2) return true;
  std::string name_line;
  if (!pcr_name_line(name_line, PcrSkip::Bang, true)) {
    pcr_missing_line_error({" Error reading the name of *.spr file of pattern " + pcr::i3(p)});
    return false;
  }
  if (!pcr_name_fits(name_line, decltype(c.Spr_File_Name)::width, "The name of the *.spr file of pattern" + pcr::i3(p)))
    return false;
  c.Spr_File_Name = fio::trim(name_line);
  return true;
}

bool check_restraint_count() {
  if (runc().NLI <= N_LINC) return true;
  pcr_limit_error("number of linear restraints (NLI)", N_LINC);
  return false;
}

// The output lines: the output switches of the run and of each pattern.
bool read_output_lines() {
  Run_Controls& r = runc();
  if (r.Old_Format_Flag) {
    Pattern_Controls& c = pat(1);
    if (!pcr_typed_line("iiiiiiiiiiiiiiiii", c.Ipr, c.Ppl, c.Ioc, r.Mat, r.Pcr, c.Ls1, c.Ls2, c.Ls3, r.NLI, c.Prf,
                        c.Ins, r.Rpa, r.Sym, c.Hkl, c.Fou, r.Sho, c.Ana))
      return false;
    return check_restraint_count() && after_output_line(1);
  }
  if (!pcr_typed_line("iiiiii", r.Mat, r.Pcr, r.NLI, r.Rpa, r.Sym, r.Sho) || !check_restraint_count()) return false;
  for (int32_t p = 1; p <= dims().npatt; ++p) {
    Pattern_Controls& c = pat(p);
    if (!pcr_typed_line("iiiiiiiiiii", c.Ipr, c.Ppl, c.Ioc, c.Ls1, c.Ls2, c.Ls3, c.Prf, c.Ins, c.Hkl, c.Fou, c.Ana) ||
        !after_output_line(p))
      return false;
  }
  return true;
}

// The run mode's adjustments: the live plot, the sequential mode and the run mode given on the
// command line.
void mode_adjustments(std::optional<int32_t> mode) {
  Run_Controls& r = runc();
  // A pattern of Ls2 -4 already has the live plot (with the status-file check): it keeps it.
  bool any_live = false;
  for (int32_t p = 1; p <= dims().npatt; ++p) any_live = any_live || std::abs(pat(p).Ls2) == Live_Plot;
  if (mode && !any_live && *mode == 1) pat(1).Ls2 = Live_Plot;
  if (std::abs(r.Cry) >= 2) {
    for (Pattern_Controls& c : model().Patterns) {
      c.Ppl = c.Ls1 = c.Ls3 = c.Hkl = c.Ana = 0;
      c.Ioc = 1;
    }
    r.Mat = r.Sho = 0;
  }
  if (r.Cry == Cry_Single_Crystal) {
    r.Nph = 1;
    int32_t& job = pat(1).Job;
    job = job == 0 ? 2 : job == 1 ? 3 : job == 4 ? -4 : job;
  }
  if (front().Sequential_Flag != 1) return;
  if (r.Rpa == 0 || r.Rpa == -1) r.Rpa = -2;
  r.Sym = r.Mat = 0;
  r.Pcr = r.Sho = 1;
  for (Pattern_Controls& c : model().Patterns) {
    c.Ipr = c.Ppl = c.Ls1 = c.Ls3 = c.Hkl = c.Fou = c.Ana = 0;
    c.Ioc = 1;
  }
}

bool read_job_lines_to_names() {
  Run_Controls& r = runc();
  if (!(r.Old_Format_Flag ? read_single_job_line() : read_multi_job_lines())) return false;
  if (r.Cry == Cry_Integrated) pat(1).Integrated_Flag = true;
  if (r.Cry == Cry_Annealing) Allocate_Y_SimAnneal();
  if (!r.Old_Format_Flag) {
    std::vector<int32_t> weighted;
    for (int32_t p = 1; p <= dims().npatt; ++p)
      if (pat(p).Iwg == Weighting_Lines) weighted.push_back(p);
    if (!read_weighting_lines(weighted, Default_A)) return false;
    for (int32_t p = 1; p <= dims().npatt; ++p)
      if (!read_data_file_name(p)) return false;
  }
  return true;
}

}  // namespace

bool read_pcr_header(std::optional<int32_t> mode) {
  if (!pcr::read_pcr_frame_top() || !read_job_lines_to_names() || !after_file_names() || !read_resolution_file_names() ||
      !pattern_limits_and_resolution() || !read_output_lines())
    return false;
  mode_adjustments(mode);
  return true;
}

}  // namespace kv

namespace kv::pcr {

bool names_no_file(std::string_view name) { return name.find('\0') != std::string_view::npos; }

std::string named_file_fault(const std::string& name, bool fifo_too) {
  if (names_no_file(name)) return " does not exist!";
  if (fio::file_exists(name) || (fifo_too && fio::is_text_source(name))) return {};
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::status(name, ec);
  // A name whose lookup fails for another reason than its absence (a loop of symbolic links,
  // a folder on the way that cannot be searched) says the system's reason.
  if (st.type() == std::filesystem::file_type::none) return " cannot be opened: " + ec.message() + "!";
  if (!std::filesystem::exists(st)) return " does not exist!";
  return std::filesystem::is_directory(st) ? " is a folder, not a file!" : " is not a regular file!";
}

std::size_t data_extension_dot(std::string_view name) {
  const std::size_t slash = name.find_last_of('/');
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash) ? std::string_view::npos : dot;
}

}  // namespace kv::pcr
