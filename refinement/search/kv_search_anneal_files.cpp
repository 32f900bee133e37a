// The run files and listings of the simulated annealing: the temperature table (.anl), the
// configuration table (.cfg) and the frames file (.snl) of the job, the structure file
// simann.kvs, and the texts on the screen, the main listing (.out) and the summary (.sum).
// They are the annealing's built-in outputs, reached through the outputs table.
#include <algorithm>
#include <string>
#include <vector>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "refinement/control_file/kv_spr_file.h"
#include "refinement/exports/kv_scene_files.h"
#include "refinement/kernels/kv_kernels.h"
#include "refinement/search/kv_searches.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "runtime/format.h"
#include "runtime/state_registry.h"
#include "runtime/units.h"

namespace kv {

namespace {

// Units 40 to 42 stay open from open_run_files to close_run_files, while 43 is opened and closed
// again within each call of structure_file.
constexpr int32_t Unit_Anl = 40, Unit_Cfg = 41, Unit_Snl = 42, Unit_Simann = 43;
// Must agree with the repeat count 46 in the header formats of phase_headers and with the 51 reals
// of a table row: an .anl row holds 5 statistics plus 46 parameters. Parameters past the 46th are
// left out of both tables but still appear in the parameter blocks.
constexpr int32_t table_columns = 46;  // parameters in a line of the .anl and .cfg tables
constexpr std::string_view run_title = "! Simulated Anneling Run from Korvalin 2000";

// Labels in the frames: only the first frame the program writes carries them.
bool& first_frame() {
  // True until cycle_output has written one complete crystal frame. The flag outlives a single
  // anneal, so it needs the reset registered below.
  static bool f = true;
  return f;
}
// Puts the flag back at run scope; otherwise a second run in the same process would write its
// first frame without labels.
const fio::Registered_State frame_flag_registration{"kv::anneal_first_frame", fio::State_Scope::Run,
                                                    [] { first_frame() = true; }};

// Null when the unit is not open or not writable. Callers rely on this to skip output instead of
// testing the job again.
fio::Unit* unit(int32_t n) {
  fio::Unit* u = front().Units.find(n);
  return u != nullptr && u->writable() ? u : nullptr;
}

template <class... A>
void put(int32_t n, std::string_view fmt, const A&... a) {
  // The two listings are looked up through run_unit and the table files through unit. With no unit
  // the text is dropped silently, so a put to .snl does nothing when that file was not opened.
  if (fio::Unit* u = n == Unit_Listing || n == Unit_Summary ? run_unit(n) : unit(n)) fio::write(u->out(), fmt, a...);
}
// .out and .sum alike.
template <class... A>
void listings(std::string_view fmt, const A&... a) {
  put(Unit_Listing, fmt, a...);
  put(Unit_Summary, fmt, a...);
}
// One screen line, held as the message texts are in 132 characters.
void screen(const std::string& text) { Write_Message_Line(text.substr(0, 132)); }
// A format may yield several records; each becomes its own screen line and is cut to 132
// characters separately.
template <class... A>
void screen(std::string_view fmt, const A&... a) {
  for (const std::string& l : fio::records(fmt, a...)) screen(l);
}
template <class... A>
void everywhere(std::string_view fmt, const A&... a) {
  screen(fmt, a...);
  listings(fmt, a...);
}

// j counts the refined parameters from 1, and ILI turns it into the parameter number under which
// the name is stored. The cut to 8 characters fits the a8 fields.
std::string name8(int32_t j) { return std::string(arrays().NAMPAR(arrays().ILI(j)).view().substr(0, 8)); }

// Parameters 1..Nre in groups of eight: names, numbers and one line per quantity.
void parameter_blocks(int32_t nre, const std::vector<const std::vector<float>*>& values, bool to_screen,
                      bool to_listings) {
  // With nre = 10 the groups are 1 to 8 and 9 to 10; with nre = 0 nothing is written.
  for (int32_t g = 1; g <= nre; g += 8) {
    const int32_t e = std::min(nre, g + 7);
    std::vector<std::string> names;
    std::vector<int32_t> numbers;
    for (int32_t j = g; j <= e; ++j) names.push_back(name8(j)), numbers.push_back(arrays().ILI(j));
    std::vector<std::vector<std::string>> lines{fio::records("(2x,8(1x,a8))", names),
                                                fio::records("(2x,8i9)", numbers)};
    for (const std::vector<float>* v : values) {
      // Parameter j sits in element j - 1, so the group 9 to 10 takes elements 8 and 9. Every
      // vector passed in must hold at least nre values, as the copy is not bounded by its size.
      std::vector<float> part(v->begin() + (g - 1), v->begin() + e);
      lines.push_back(fio::records("(2x,8f9.4)", part));
    }
    for (const auto& ls : lines)
      for (const std::string& l : ls) {
        if (to_screen) screen(l);
        if (to_listings) {
          put(Unit_Listing, "(a)", l);
          put(Unit_Summary, "(a)", l);
        }
      }
  }
}

// Cut to the same limit as first_columns, so that each name stands over its own value column.
std::vector<std::string> table_names(int32_t nre) {
  std::vector<std::string> v;
  for (int32_t j = 1; j <= std::min(nre, table_columns); ++j) v.push_back(name8(j));
  return v;
}
std::vector<float> first_columns(const std::vector<float>& v) {
  return {v.begin(), v.begin() + std::min<std::ptrdiff_t>(std::ptrdiff_t(v.size()), table_columns)};
}

void open_run_files(int32_t Ipat) {
  const std::string code(front().Job_Code());
  const bool snl = pat(Ipat).Ls2 == 6;
  for (auto [n, ext] : {std::pair{Unit_Anl, ".anl"}, std::pair{Unit_Cfg, ".cfg"}, std::pair{Unit_Snl, ".snl"}}) {
    // Only Ls2 = 6 writes frames.
    if (n == Unit_Snl && !snl) continue;
    front().Units.open(n, code + ext, fio::OpenMode::Replace);
  }
  put(Unit_Anl, "(a)", run_title);
  put(Unit_Cfg, "(a)", run_title);
}

void phase_headers(const AnnealProgress& p) {
  const int32_t nre = runc().Nre;
  const Phase_Controls& f = ph(p.Iph);
  put(Unit_Anl, "(a,a30)", "! ", f.Phase_Name);
  // The five statistics after NT must keep the order in which temperature_end fills its row.
  put(Unit_Anl, "(a,46(2x,a8))", "! NT    Temp  <R-Factor>   %Accpt     <Step>     Cp   ", table_names(nre));
  put(Unit_Cfg, "(a,46(2x,a8))", "! NT    Temp   R-optimum", table_names(nre));
  if (pat(p.Ipat).Ls2 != 6) return;
  const Run_Controls& run = runc();
  std::string title(run.Pcr_Title.view());
  // The first four characters of the stored title are skipped; a title of four or fewer becomes
  // empty.
  title = title.size() > 4 ? title.substr(4) : std::string();
  // For an all-blank title the search gives npos, and npos + 1 wraps to 0, so the whole text is
  // erased.
  title.erase(title.find_last_not_of(' ') + 1);
  put(Unit_Snl, "(a)", "   Korvalin Simulated Annealing for: " + title);
  // Multiplied in 64 bits so that the product cannot overflow, then capped to fit the i4 field: 40
  // temperatures of 50 configurations give 2000, while 100 of 200 give 9999.
  const int64_t frames = std::min<int64_t>(int64_t(run.NumTemps) * int64_t(run.Nconfg), 9999);
  put(Unit_Snl, "(a,i4)", "NFRAMES ", int32_t(frames));
  const murv::Crystal_Cell& c = f.Phase_Cell;
  put(Unit_Snl, "(a,6f12.7)", "CELL ", c.cell_len[0], c.cell_len[1], c.cell_len[2], c.cell_ang[0], c.cell_ang[1],
      c.cell_ang[2]);
  put(Unit_Snl, "(a,a)", "LATT ", f.Phase_SpaceGroup.lattice_letter);
  const int32_t jbt = std::abs(f.Jbt);
  if (f.Jbt == 0 || f.Jbt == 4) {
    put(Unit_Snl, "(a)", "Crystal Structure ");
  } else if (jbt == 1 || jbt == 5) {
    put(Unit_Snl, "(a)", "Magnetic Structure ");
    // Pairs of k and -k count once, as the control file gave them.
    const int32_t nv = f.Minus_K_Added == "Y" ? f.Nvk / 2 : f.Nvk;
    const Param_State& prm = params();
    auto kvec = [&](int32_t n) {
      return std::vector<float>{prm.Kvec_Values(p.Iph, n, 1), prm.Kvec_Values(p.Iph, n, 2), prm.Kvec_Values(p.Iph, n, 3)};
    };
    if (jbt == 5 && php(p.Iph, p.Ipat).Irf == 0) {
      put(Unit_Snl, "(a,i3)", "VECK ", nv + 1);
      put(Unit_Snl, "(a,i1,a)", "Vk_", 1, "    0.00000  0.00000  0.00000");
      put(Unit_Snl, "(a,i1,a,3f9.5)", "Vk_", 2, " ", kvec(1));
    } else {
      put(Unit_Snl, "(a,i3)", "VECK ", nv);
      for (int32_t n = 1; n <= nv; ++n) put(Unit_Snl, "(a,i1,a,3f9.5)", "Vk_", n, " ", kvec(n));
    }
  }
}

void search_header(const AnnealProgress& p) {
  screen(std::string());
  const std::string banner = " **** SIMULATED ANNEALING SEARCH FOR STARTING CONFIGURATION ****";
  screen(banner);
  // The slashes make the blank lines in the listings; the screen gets its blank lines from
  // separate empty calls.
  listings("(/,a,/)", banner);
  screen(std::string());
  everywhere("(a,f8.2)", " => Initial configuration cost: ", p.cost);
  everywhere("(a)", " => Initial configuration state vector: ");
  parameter_blocks(runc().Nre, {&p.x}, true, true);
}

void cycle_output(const AnnealProgress& p) {
  // Written for every job, before any frame: NT as the integer, then T, the cost and up to 46
  // parameters, 48 reals at most.
  put(Unit_Cfg, "(i4,51f10.4)", p.NT, p.T, p.cost, first_columns(p.x));
  const Phase_Controls& f = ph(p.Iph);
  const int32_t jbt = std::abs(f.Jbt);
  // The test for the unit saves the orbit calculation when there is no file to take it.
  if (pat(p.Ipat).Ls2 == 6 && unit(Unit_Snl) != nullptr && (jbt == 0 || jbt == 4)) {
    put(Unit_Snl, "(a)", "   ");
    const Param_State& prm = params();
    // 192 is the largest number of general positions of a space group in its conventional cell, so
    // one buffer serves all atoms.
    std::vector<fio::Vec3<float>> orbit(192);
    // Atoms of all phases share one list; those of this phase follow the first Iat0.
    for (int32_t i = p.Iat0 + 1; i <= p.Iat0 + f.Nat; ++i) {
      int32_t count = 0;
      murv::get_orbit({prm.Atom_Values(i, 1), prm.Atom_Values(i, 2), prm.Atom_Values(i, 3)}, f.Phase_SpaceGroup,
                      count, orbit);
      std::string label(16, ' ');
      if (first_frame()) {
        const Atom_Record& a = atom(i);
        // Four characters of type, two blanks and up to six of the label make 12, padded to 16
        // like the blank label of later frames.
        label = std::string(a.Typ.view()).substr(0, 4);
        label.resize(4, ' ');
        label += "  " + std::string(a.Atom_Label.view()).substr(0, 6);
        label.resize(16, ' ');
      }
      for (int32_t k = 0; k < std::min(count, 192); ++k)
        put(Unit_Snl, "(3f14.8,10x,a)", orbit[std::size_t(k)][0], orbit[std::size_t(k)][1], orbit[std::size_t(k)][2],
            label);
    }
    // Cleared after the atom loop, since clearing it inside would leave all atoms but the first
    // without a label.
    first_frame() = false;
  }
  const AnnealOutputs& out = anneal_outputs();
  if (pat(p.Ipat).Ls2 == 6 && unit(Unit_Snl) != nullptr && (jbt == 1 || jbt == 5 || jbt == 10) &&
      out.Write_Anneal_Atoms != nullptr)
    out.Write_Anneal_Atoms(p.Iph, p.Iat0, "a");
  const int32_t ls2 = pat(p.Ipat).Ls2;
  // Ls2 of 4 or 5 excludes the 6 of the frames, so a cycle writes either a frame or the structure
  // file, not both.
  if ((ls2 == 4 || ls2 == 5) && out.Structure_File != nullptr) out.Structure_File(p);
}

// simann.kvs, replaced every cycle: the scene file of a crystal or magnetic phase, the mode
// structure of a job-6 phase, nothing for the other jobs. The file is written whole and then
// put in place, so the viewer never reads half a configuration; when it cannot be opened the
// cycle goes on without it.
void structure_file(const AnnealProgress& p) {
  const int32_t jbt = std::abs(ph(p.Iph).Jbt);
  const AnnealOutputs& out = anneal_outputs();
  // The kind stays 0 for the crystal jobs 0 and 4.
  int32_t kind = 0;
  if (jbt == 1 || jbt == 5) kind = -1;
  else if (jbt == 10) kind = -10;
  else if (jbt != 0 && jbt != 4 && jbt != 6) return;
  // Job 6 has its own writer and does not depend on this hook.
  if (jbt != 6 && out.Write_Studio_File == nullptr) return;
  // A unit still open from an earlier cycle is released before its number is used again.
  if (front().Units.find(Unit_Simann) != nullptr) front().Units.close(Unit_Simann);
  if (!front().Units.open(Unit_Simann, "simann.kvs", fio::OpenMode::Replace).ok()) return;
  if (jbt == 6) Write_Anneal_Structure(p.Iph, Unit_Simann);
  else out.Write_Studio_File(p.Iph, p.Iat0, Unit_Simann, kind);
  front().Units.close(Unit_Simann);
}

void temperature_end(const AnnealProgress& p) {
  const int32_t nre = runc().Nre;
  const std::string label(search().cost_label.view());
  // The first repeated group prints the temperature and the acceptance with f6.2, the second the
  // mean step and the mean cost with f8.4.
  const std::string line = fio::line("(a,i3,2(a,f6.2),2(a,f8.4))", " => NT:", p.NT, " Temp:", p.T, " (%Acc):",
                                     p.accepted_percent, "  <Step>:", p.mean_step, "  " + label + ":", p.mean_cost);
  screen(line);
  listings("(/,a)", line);
  everywhere("(a,f10.4,a,g14.5,a,i10)", "   Abs|R-F|:", p.mean_abs_delta, "     Cp:", p.cp,
             "     Num-RF-Evaluations: ", p.trials);
  listings("(a)", " => Average value of parameters, sigmas and steps:");
  parameter_blocks(nre, {&p.average, &p.sigma, &p.step}, false, true);
  // Same order as the .anl header: temperature, mean cost, acceptance, mean step, Cp, then the
  // averages.
  std::vector<float> row{p.T, p.mean_cost, p.accepted_percent, p.mean_step, p.cp};
  const std::vector<float> avg = first_columns(p.average);
  row.insert(row.end(), avg.begin(), avg.end());
  put(Unit_Anl, "(i4,51f10.4)", p.NT, row);
}

void best_configuration(const AnnealProgress& p) {
  const Run_Controls& run = runc();
  const Refinement_Arrays& ra = arrays();
  screen(std::string());
  const std::string head = "BEST CONFIGURATIONS FOUND BY Simulated Annealing FOR PHASE:";
  Write_Message_Value(head, p.Iph, 0.0f, 1);
  listings("(/,5x,a,i3,/)", head, p.Iph);
  std::string conf = " -> Configuration parameters (       reflections):";
  const std::string n = fio::line("(i6)", run.Num_Ref);
  // Overwrites six of the seven blanks after the bracket, which starts at position 29; 250
  // reflections give "(   250 reflections)".
  conf.replace(30, 6, n);
  screen(conf);
  listings("(a,/)", conf);
  std::string label(search().cost_label.view());
  label.erase(label.find_last_not_of(' ') + 1);
  for (int32_t k = 1; k <= std::min(run.Nsolu, NSOL); ++k) {
    screen("   ");
    screen("(a,i2,a,f8.3,a)", " Sol#:", k, " " + label + ": ", search().SOLRF(k), " :: ");
    listings("(/,a,i2,a,f8.3,a)", " Sol#:", k, " " + label + ": ", search().SOLRF(k), " :: ");
    std::vector<float> v;
    // SOLUC is indexed by parameter number, unlike p.x, so ILI brings the values into the 1 to Nre
    // order that parameter_blocks expects.
    for (int32_t j = 1; j <= run.Nre; ++j) v.push_back(ra.SOLUC(ra.ILI(j), k));
    parameter_blocks(run.Nre, {&v}, true, true);
  }
}

void close_run_files(int32_t) {
  // simann.kvs is not in the list because structure_file closes it itself. The .snl unit may never
  // have been opened, hence the test.
  for (int32_t n : {Unit_Anl, Unit_Cfg, Unit_Snl})
    if (front().Units.find(n) != nullptr) front().Units.close(n);
}

void profile_listing(int32_t) {
  // As long as the title line between the two rules.
  const std::string dashes(92, '-');
  put(Unit_Listing, "(/,/,a)", dashes);
  put(Unit_Listing, "(a)", "--- OBSERVED AND CALCULATED PROFILE FOR THE BEST CONFIGURATION USING SIMULATED ANNEALING ---");
  put(Unit_Listing, "(a,/,/)", dashes);
  const SprState& s = spr();
  // Bounded by both the point count and the stored points, as in profile_cost.
  for (int32_t j = 0; j < std::min<int32_t>(s.Spr_Npoi, int32_t(s.Spr_Points.size())); ++j) {
    const Spr_Point& q = s.Spr_Points[std::size_t(j)];
    // The points hold intensities net of background, so it is added back here. The calculated
    // values are those left by the last profile_cost call, so the configuration to be listed must
    // be evaluated before this runs.
    put(Unit_Listing, "(4f14.5)", q.x, q.yobs + q.backg, q.ycal + q.backg, q.backg);
  }
}

}  // namespace

AnnealOutputs built_in_anneal_outputs() {
  AnnealOutputs o;
  o.Open_Run_Files = open_run_files;
  o.Phase_Headers = phase_headers;
  o.Search_Header = search_header;
  o.Cycle_Output = cycle_output;
  o.Temperature_End = temperature_end;
  o.Best_Configuration = best_configuration;
  o.Close_Run_Files = close_run_files;
  o.Profile_Listing = profile_listing;
  o.Structure_File = structure_file;
  o.Write_Studio_File = [](int32_t Iph, int32_t Iat0, int32_t unit, int32_t kind) {
    Write_Studio_File(Iph, Iat0, unit, kind);
  };
  // Drops the text argument that cycle_output passes and always names the frames unit.
  o.Write_Anneal_Atoms = [](int32_t Iph, int32_t Iat0, std::string_view) { Write_Anneal_Atoms(Iph, Iat0, Unit_Snl); };
  o.Write_Current_Phase = Write_Current_Phase;
  o.Write_Moment_Fourier_Coeffs = Write_Moment_Fourier_Coeffs;
  return o;
}

}  // namespace kv
