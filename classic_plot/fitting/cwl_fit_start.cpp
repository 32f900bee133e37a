// Constant-wavelength peak fitting from a fitting input file (.PIK, or .NEW as a previous
// fit wrote it): checks the file, asks for the data file when the jobs need data, then reads
// and refines each job of the file in turn.
#include <filesystem>
#include <string>

#include "classic_plot/processing/cw_diffraction_pv.h"
#include "classic_plot/fitting/fit_common.h"
#include "classic_plot/fitting/fit_input.h"
#include "classic_plot/fitting/cwl_fit.h"
#include "classic_plot/records/fit_state.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/records/tavimore_params.h"
#include "kit/front_items/front_items.h"
#include "runtime/line_reader.h"
#include "runtime/list.h"

namespace tvm {

namespace {

namespace it = kit::items;

void box(const std::string& text) { tavimore_params().info_box = it::message_box(text, "Tavimore message: "); }

struct Job_line {
  float ang_init = 0, ang_fin = 0, percent = 0;
  int32_t nbac = 0, npeak = 0, ncyc = 0, inte = 0, inst = 0, jobt = 0, cont = 0, weight = 0, corr = 0, constr = 0,
          irf = 0;
};

// The first pass: title and the first eight values of the job line, then the format code.
bool check_input_file(const std::string& path, Job_line& j) {
  Fit_input_reader in;
  std::string title;
  const bool opened = in.open(path);
  if (!opened || !read_fit_title(in, title)) {
    box(opened ? "! read title: unknown format !" : "! read title: unknown format ! (" + in.failure() + ")");
    return false;
  }
  if (!in.values(j.ang_init, j.ang_fin, j.nbac, j.npeak, j.ncyc, j.inte, j.inst, j.jobt)) {
    box("! read ain, afin ...: unknown format !");
    return false;
  }
  return true;
}

// Reads one job into the fit's module state; false (with its message) when the job is
// refused, and nothing is refined.
bool read_job(Fit_input_reader& in, const std::string& name) {
  Cw_diffraction_pv& s = cw_diffraction_pv();
  Tavimore_params& p = tavimore_params();
  std::string title;
  if (!read_fit_title(in, title)) return refuse_fit_job(name, in.line(), "the file ends before the job");
  s.title = title;
  Job_line j;
  if (!in.values(j.ang_init, j.ang_fin, j.nbac, j.npeak, j.ncyc, j.inte, j.inst, j.jobt, j.cont, j.weight, j.corr,
                 j.constr, j.percent, j.irf))
    return refuse_fit_job(name, in.line(), "incomplete job line");
  s.ain = j.ang_init, s.afin = j.ang_fin;
  s.n_ba = j.nbac;
  s.npeakx = j.npeak;
  s.c.icyc = j.ncyc;
  s.inter = j.inte, s.itype = j.inst, s.jobtyp = j.jobt, s.icont = j.cont;
  s.c.iw = j.weight, s.c.corrmax = j.corr;
  if (j.constr != 0) s.c.constr = true;
  s.c.percent = j.percent;
  tavimore_params().create_IRF_file = j.irf != 0;
  p.npeak = s.npeakx;
  if (!in.values(s.rla1, s.rla2)) {
    box(" ! Wrong PIK file format !");
    p.click_on_ok = false;
    return false;
  }
  s.rla = s.rla2 / s.rla1;
  if (s.n_ba > max_cwl_background) {
    box(" ! WARNING: too many background parameters !");
    return false;
  }
  if (s.n_ba < 1) return refuse_fit_job(name, in.line(), "no background point");
  if (s.npeakx < 1) return refuse_fit_job(name, in.line(), "no peak");
  if (s.npeakx > max_cwl_peaks) return refuse_fit_job(name, in.line(), "more than 100 peaks");
  auto& pv = s.vs.pv;
  auto& code = s.vs.code;
  for (int32_t k = 1; k <= 9; ++k)
    if (!in.values(pv[k - 1], code[k - 1])) return refuse_fit_job(name, in.line(), "global parameter");
  if (pv[1] > 1.0e-6f || pv[2] > 1.0e-6f) s.asymmetry_on = true;
  for (int32_t b = 1; b <= s.n_ba; ++b)
    if (!in.values(s.bac_pos[b - 1], pv[8 + b], code[8 + b]))
      return refuse_fit_job(name, in.line(), "background point");
  if (s.ain > s.bac_pos[0]) s.ain = s.bac_pos[0];
  if (s.afin < s.bac_pos[s.n_ba - 1]) s.afin = s.bac_pos[s.n_ba - 1];
  for (int32_t k = 1; k <= s.npeakx; ++k) {
    const int32_t f = s.n_ba + 10 + 4 * (k - 1) - 1;
    if (!in.values(pv[f], pv[f + 1], pv[f + 2], pv[f + 3], code[f], code[f + 1], code[f + 2], code[f + 3]))
      return refuse_fit_job(name, in.line(), "peak record");
  }
  if (s.jobtyp == 2 || s.jobtyp == 4) pv[0] = 0, code[0] = 0;
  return true;
}

}  // namespace

// Program data-format number of a refinement-program data code, 0 when refused.
int32_t program_format_of(int32_t inst) {
  switch (inst) {
    case 0: return 2;
    case 1: return 3;
    case 3: return 4;
    case 4: return 5;
    case 5: return 6;
    case 6: return 7;
    case 8: return 8;
    case 9: return 9;
    case 10: return 1;
    case 11: return 10;
    default: return 0;
  }
}

// The four characters from the first "." of the name, without regard to letter case.
bool is_new_file(const std::string& name) {
  const auto dot = name_dot(name, false);
  if (dot == std::string::npos) return false;
  std::string ext = name.substr(dot, 4);
  it::lower_case(ext);
  return ext == ".new";
}

bool choose_data_file(int32_t format) {
  Tavimore_params& p = tavimore_params();
  it::FileFilters filter;
  if (format >= 1 && format <= static_cast<int32_t>(p.tavimore_data_file.size()))
    filter.push_back({p.tavimore_data_file(format).type.trim(), p.tavimore_data_file(format).extension.trim()});
  std::string path;
  if (!it::get_open_file_name(path, "Select a data file:", p.data_directory.trim(), filter)) return false;
  get_name_directory(path, p.fichier_reduit, p.data_directory);
  p.scroll_name.selected = path;
  p.current_file_name = path;
  p.fit_file_name = path;
  p.fit_file_format = format;
  p.click_on_ok = true;
  return true;
}

void cwl_profile_fitting_start(int32_t& failure) {
  Fit_input_road road;
  road.first_pass = [](const std::string& path, int32_t& inst, int32_t& jobt) {
    Job_line first;
    if (!check_input_file(path, first)) return false;
    inst = first.inst, jobt = first.jobt;
    return true;
  };
  road.incompatible = "!  Format non compatible with Tavimore !";
  road.read_job = read_job;
  road.fit = cwl_profile_fitting;
  road.another_job = [] { return cw_diffraction_pv().icont != 0; };
  run_fit_input_file(road, failure);
}

}  // namespace tvm
