// A run's outputs set against its inputs once the control file is read: the files the set-up
// will read (the data file of each profile pattern as the opener resolves its extension, the
// resolution files, the background files) and the files the run will write as its flags say.
// An output that is one of those inputs stops the run there, before a data point is read or a
// cycle runs; the unit table still refuses, when the run comes to it, any clash this list does
// not foresee.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "refinement/run/kv_run.h"
#include "refinement/state/kv_model.h"
#include "runtime/files.h"
#include "runtime/loaded_files.h"
#include "runtime/units.h"

namespace kv {

namespace {

constexpr int32_t Mode_Montecarlo = 2, Mode_Annealing = 3;

bool stands(const std::string& name) {
  std::error_code ec;
  return !name.empty() && std::filesystem::exists(name, ec) && !std::filesystem::is_directory(name, ec);
}

// The pattern suffix of the multi-pattern names ("_2"), empty for one pattern.
std::string suffix(int32_t p) { return run().Suffix_Flag ? "_" + std::to_string(p) : std::string(); }

std::string data_code(int32_t p) { return std::string(front().File_Code(p).trimmed()); }

// The data file the opener takes: the first of its names that stands.
std::string data_file_name(int32_t p) {
  for (const std::string& e : data_file_extensions(p))
    if (stands(data_code(p) + e)) return data_code(p) + e;
  return {};
}

// A profile pattern whose points are read, not computed on a grid.
bool reads_points(const Pattern_Controls& c) { return !c.Integrated_Flag && !computed_pattern(c); }

// The files the control file names to be read, as far as it has named them: the data file of
// each profile pattern and the resolution files, then the background file of each pattern that
// reads one (the job's, else the data file's), which the end of the run may write anew.
std::vector<Given_File> named_files() {
  std::vector<Given_File> in;
  const auto add = [&in](std::string name, Given_Kind kind) {
    if (!name.empty()) in.push_back({std::move(name), kind});
  };
  const int32_t patterns = std::min(dims().npatt, NPATT);
  for (int32_t p = 1; p <= patterns; ++p) {
    const Pattern_Controls& c = pat(p);
    if (reads_points(c)) add(data_file_name(p), Given_Kind::Named);
    if (c.Res != 0) add(std::string(run().Irf_File_Name(p).trimmed()), Given_Kind::Named);
  }
  const std::string code(front().Job_Code());
  for (int32_t p = 1; p <= patterns; ++p) {
    const Pattern_Controls& c = pat(p);
    const int32_t nba = c.Bkg_Sign == -1 ? -c.Nba : c.Nba;
    if (!c.Integrated_Flag && (nba == 1 || nba == -2))
      for (const std::string& n : {code + suffix(p) + ".bac", data_code(p) + ".bac"})
        if (stands(n)) {
          add(n, Given_Kind::Background);
          break;
        }
  }
  return in;
}

// The files given to the run, as far as it knows them: those its job's names made inputs at
// its start, then those its control file names, as far as it has named them (a run stopped
// while reading it), as the run's state holds them now.
std::vector<Given_File> given_files() {
  std::vector<Given_File> in = run().Given_Files;
  for (Given_File& f : named_files()) in.push_back(std::move(f));
  return in;
}

std::vector<std::string> names_of(const std::vector<Given_File>& files, std::initializer_list<Given_Kind> kinds) {
  std::vector<std::string> names;
  for (const Given_File& f : files)
    if (std::find(kinds.begin(), kinds.end(), f.kind) != kinds.end()) names.push_back(f.name);
  return names;
}

// The files the control file names (data, resolution and background files), the ones each
// open output is set against by the unit table; the first refusal, or ok.
fio::Status add_named_inputs(const std::vector<Given_File>& files) {
  fio::Status refused;
  for (const std::string& in : names_of(files, {Given_Kind::Named, Given_Kind::Background}))
    if (fio::Status s = front().Units.add_run_input(in); refused.ok() && !s.ok()) refused = s;
  return refused;
}

// The outputs of the end of the run for each refined pattern: the Fourier and reflection files
// and the .sav block (of the first refined pattern only in a run on integrated intensities),
// the profile file and the simulated pattern.
void pattern_outputs(std::vector<std::string>& out) {
  const std::string code(front().Job_Code());
  const Run_Controls& r = runc();
  for (int32_t p = 1; p <= dims().npatt; ++p) {
    const Pattern_Controls& c = pat(p);
    if (c.Pattern_Refine_Flag == 0) continue;
    if (c.Fou != 0) out.push_back(code + suffix(p) + ".fou");
    if (c.Hkl != 0 && c.Hkl != 10) out.push_back(code + suffix(p) + ".hkl");
    if (r.Rpa == 2) out.push_back(code + ".sav");
    if (std::abs(c.Job) > 1 && r.Dum != 0) out.push_back(code + ".sim");
    if (r.Cry != 0) break;
    const bool plot_form = c.Prf >= 4 && c.Prf <= 7;  // written by their own writers
    if (c.Prf != 0 && !plot_form && !c.Integrated_Flag) out.push_back(code + suffix(p) + ".prf");
  }
}

// The per-phase files of the end of the run, once a pattern is refined: the scene file of each
// phase that writes one of its own (not Jvi 1 or 2, which write a drawing input instead, nor
// |Jbt| 2 or 3, which write none; a magnetic phase, |Jbt| 1 or 5, may write into another
// phase's file and is left to the unit table), and, while the first pattern is refined, the
// atom coordinates (Jdi).
void phase_outputs(std::vector<std::string>& out) {
  const std::string code(front().Job_Code());
  bool any_refined = false;
  for (int32_t p = 1; p <= dims().npatt; ++p) any_refined = any_refined || pat(p).Pattern_Refine_Flag != 0;
  for (int32_t k = 1; k <= std::min(runc().Nph, NPHT); ++k) {
    const Phase_Controls& f = ph(k);
    const int32_t jbt = std::abs(f.Jbt);
    const bool own_scene = f.Jvi != 1 && f.Jvi != 2 && jbt != 1 && jbt != 2 && jbt != 3 && jbt != 5;
    if (any_refined && own_scene) out.push_back(code + std::to_string(k) + ".kvs");
    if (pat(1).Pattern_Refine_Flag != 0 && f.Jdi != 0) out.push_back(code + std::to_string(k) + ".atm");
  }
}

// The files of the end of the run whose writers ask the shared rules above: the TOF
// resolution look-up file, the CIF files (Rpa -1) and the phase-contribution files (every
// pattern, refined or not).
void end_of_run_files(std::vector<std::string>& out) {
  const std::string code(front().Job_Code());
  for (int32_t p = 1; p <= dims().npatt; ++p)
    if (writes_tof_irf_bank(p)) {
      out.push_back(Tof_Irf_File_Name);
      break;
    }
  if (runc().Rpa == -1)
    for (const Cif_Output& c : cif_outputs()) out.push_back(c.name);
  for (int32_t p = 1; p <= dims().npatt; ++p)
    for (int32_t k = 1; k <= std::min(runc().Nph, NPHT); ++k)
      if (writes_phase_contributions(p, k)) out.push_back(code + std::to_string(k) + suffix(p) + ".sub");
}

// The outputs the flags ask for: the listings (open from the run's start), the symmetry and
// parameter files of the set-up, and those of the end of a refinement (the searches write
// theirs by their own rules): the model to the .new, the sequential-results file and the
// files of each refined pattern.
std::vector<std::string> run_outputs() {
  const std::string code(front().Job_Code());
  const Run_Controls& r = runc();
  std::vector<std::string> out{code + ".out", code + ".sum"};
  if (r.Sym >= 1) out.push_back(code + ".sym");
  if (r.Rpa >= 1) out.push_back(code + ".rpa");
  const int32_t mode = std::abs(r.Cry);
  if (mode == Mode_Montecarlo || mode == Mode_Annealing) return out;
  if (r.Pcr == 2) out.push_back(code + ".new");
  if (r.Rpa == -2 || r.Rpa == -3) out.push_back(code + ".seq");
  pattern_outputs(out);
  phase_outputs(out);
  end_of_run_files(out);
  return out;
}

}  // namespace

bool writes_phase_contributions(int32_t p, int32_t k) { return pat(p).Ipr > 1 && php(k, p).Contrib != 0; }

bool writes_tof_irf_bank(int32_t p) { return pat(p).Res == 0 && pat(p).Uni == 1; }

// The powder CIF of a pattern is named after its data file, and written beside it.
std::vector<Cif_Output> cif_outputs() {
  const std::string code(front().Job_Code());
  const auto profile = [](int32_t p) { return data_code(p) + "_prof.cif"; };
  const bool crystal = runc().Cry != 0;
  std::vector<Cif_Output> out;
  if (crystal || dims().npatt == 1) {
    out.push_back({code + ".cif", 1, false});
    if (!crystal) out.push_back({profile(1), 1, true});
    return out;
  }
  for (int32_t p = 1; p <= dims().npatt; ++p) {
    if (!pat(p).Integrated_Flag) out.push_back({profile(p), p, true});
    out.push_back({code + "_" + std::to_string(p) + ".cif", p, false});
  }
  return out;
}

std::vector<std::string> job_named_inputs() {
  std::vector<std::string> in{std::string(front().Job_Code()) + ".pcr"};
  if (!front().File_Code(1).blank())
    if (std::string data = data_file_name(1); !data.empty()) in.push_back(std::move(data));
  return in;
}

void refuse_listings_over_inputs() {
  Run_State& r = run();
  const std::vector<std::string> typed = job_named_inputs();
  r.Given_Files.clear();
  r.Inputs_Named = false;
  for (std::size_t i = 0; i < typed.size(); ++i)
    r.Given_Files.push_back({typed[i], i == 0 ? Given_Kind::Control : Given_Kind::Typed});
  // The typed data file is an input also where the control file names its own instead: no
  // output of the unit table replaces it (the control file itself is rewritten by its rules).
  for (std::size_t i = 1; i < typed.size(); ++i)
    if (!fio::same_file(typed[i], typed[0])) (void)front().Units.add_run_input(typed[i]);
  const std::string code(front().Job_Code());
  if (const fio::Status s = fio::check_run_files(typed, {code + ".out", code + ".sum"}); !s.ok())
    Stop_Warning_Box(" => " + s.message, 1);
}

void refuse_outputs_over_inputs() {
  run().Inputs_Named = true;
  const std::vector<Given_File> files = given_files();
  // An output open already (a log opened before the run, the listings) that would replace a
  // file the control file names is marked by the table: never put in place.
  fio::Status refused = add_named_inputs(files);
  const std::vector<std::string> inputs =
      names_of(files, {Given_Kind::Named, Given_Kind::Background, Given_Kind::Control, Given_Kind::Typed});
  for (const std::string& out : run_outputs()) {
    if (!refused.ok()) break;
    refused = fio::check_run_files(inputs, {out});
  }
  if (refused.ok()) return;
  keep_logs_over_inputs();
  front().Units.drop_run_units();
  Stop_Warning_Box(" => " + refused.message, 1);
}

void keep_logs_over_inputs() noexcept {
  try {
    fio::UnitTable& units = front().Units;
    for (const int32_t n : units.units_over_inputs()) {
      const fio::Unit* u = units.find(n);
      if (u == nullptr || u->of_run()) continue;
      fio::console() << units.drop(n);
      fio::console().flush();
    }
  } catch (...) {
  }
}

void keep_logs_over_unknown_inputs() noexcept {
  try {
    // A series knows its files without its control file: its log was set against them.
    if (run().Inputs_Named || front().Sequential_Flag != 0) return;
    front().Units.mark_outputs_over_unknown_inputs();
    keep_logs_over_inputs();
  } catch (...) {
  }
}

bool settle_outputs_over_inputs() noexcept {
  try {
    fio::UnitTable& units = front().Units;
    const fio::Status refused = add_named_inputs(given_files());
    if (units.units_over_inputs().empty()) return false;
    keep_logs_over_inputs();
    units.drop_run_units();
    if (!refused.ok()) Write_Message_Line(" => " + refused.message);
    run().Exit_Status = 1;
    return true;
  } catch (...) {
    return false;
  }
}

namespace {

// The given files of those kinds, but for the control file (rewritten by its own rules), also
// where another of them is the same file.
std::vector<std::string> given_but_control(std::initializer_list<Given_Kind> kinds) {
  const std::vector<Given_File> files = given_files();
  std::vector<std::string> in = names_of(files, kinds);
  const std::vector<std::string> control = names_of(files, {Given_Kind::Control});
  if (!control.empty())
    std::erase_if(in, [&](const std::string& n) { return fio::same_file(n, control.front()); });
  return in;
}

// The write gate's view: the files given to the run, but for its control file and its
// background files (rewritten by their own rules): the files the control file names to be
// read and those typed with the job.
std::vector<std::string> given_inputs() { return given_but_control({Given_Kind::Named, Given_Kind::Typed}); }

// The unit table's view: the given files no output of the table replaces, the typed data file
// from the start (also where the control file names its own), and the files the control file
// names to be read, background files included, once it has named them.
std::vector<std::string> unit_given_inputs() {
  if (!run().Inputs_Named) return given_but_control({Given_Kind::Typed});
  return given_but_control({Given_Kind::Named, Given_Kind::Background, Given_Kind::Typed});
}

}  // namespace

Given_Inputs_Gate::Given_Inputs_Gate() {
  fio::loaded_files::set_source(given_inputs);
  front().Units.set_given_inputs(unit_given_inputs);
}

Given_Inputs_Gate::~Given_Inputs_Gate() {
  fio::loaded_files::set_source(nullptr);
  front().Units.set_given_inputs(nullptr);
}

}  // namespace kv
