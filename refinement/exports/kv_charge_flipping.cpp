// The Superflip and EDMA keyword files of phase 1: structure solution by charge flipping
// from the reflection file of a pattern with Fou 7.
#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_string_utilities.h"
#include "refinement/exports/kv_structure_inputs.h"
#include "refinement/state/kv_limits.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_sfac.h"
#include "runtime/format.h"

namespace kv {

namespace {

// Builds two keyword files, one that has Superflip solve a density and one that has EDMA look for
// atoms in it. For both, a form taking the pattern number opens the run file, passes its stream to
// the form that writes the keywords, and closes the unit. Cell and symmetry come from phase 1,
// while n selects the species names and the reflection file. The name superflip.xplor ties the
// two: it is the output of the first file and the input of the second.
constexpr int32_t Superflip_Kind = 25, Superflip_Unit = 31, Edma_Kind = 26, Edma_Unit = 32;
constexpr std::string_view No_Composition = "#composition C62 H46 N14 (cell content !)";

void cell_line(std::ostream& out) {
  const murv::Crystal_Cell& c = ph(1).Phase_Cell;
  fio::write(out, "(a,6f10.4)", "cell ", c.cell_len[0], c.cell_len[1], c.cell_len[2], c.cell_ang[0], c.cell_ang[1],
             c.cell_ang[2]);
}

// "symmetry", every operator of the group with its commas turned into two blanks (48
// columns), "endsymmetry".
void symmetry_block(std::ostream& out) {
  const murv::Space_Group& g = ph(1).Phase_SpaceGroup;
  fio::write(out, "(2a)", "# Space group  ", fio::trim(g.hm_symbol.view()));
  fio::write(out, "(a)", "");
  fio::write(out, "(a)", "symmetry");
  for (int32_t k = 1; k <= g.multiplicity; ++k) {
    std::string t(fio::trim(g.op_symbols[std::size_t(k - 1)].view()));
    // The search resumes two characters on, just after the blanks put in, so "x,y,z" becomes "x  y
    // z".
    for (std::size_t at = t.find(','); at != std::string::npos; at = t.find(',', at + 2)) t.replace(at, 1, "  ");
    t.resize(48, ' ');
    fio::write(out, "(a)", t);
  }
  fio::write(out, "(a)", "endsymmetry");
}

// Without a composition the line written starts with "#" like the remarks around it, leaving a
// model for the user to fill in.
void composition_line(std::ostream& out, int32_t n) {
  const std::string c = composition_text(n);
  if (fio::trim(c).empty()) fio::write(out, "(a)", No_Composition);
  else fio::write(out, "(2a)", "composition ", fio::trim(c));
}

// The reflection file the driver wrote for pattern n.
std::string reflection_file(int32_t n) {
  std::string f(front().Job_Code());
  // The pattern number enters the name when the run has several patterns: job.fou for one pattern,
  // job_2.fou for pattern 2 of several.
  if (dims().npatt > 1) f += "_" + std::to_string(n);
  return f + ".fou";
}

void lines(std::ostream& out, std::initializer_list<std::string_view> texts) {
  for (std::string_view t : texts) fio::write(out, "(a)", t);
}

// Opens a run file or shows the opener's message in the stop box.
fio::Unit* opened(int32_t unit) {
  fio::Unit* u = run_unit(unit);
  // Callers run Open_Run_File first, so a failure it flagged shows up here as well as a missing
  // unit. The null result makes them return before writing or closing anything.
  if (Run_Failed() || u == nullptr) {
    Stop_Warning_Box(Run_Message(), 1);
    return nullptr;
  }
  return u;
}

}  // namespace

// Sums the occupancies of phase 1 by species and scales them to the whole cell. With Cen 2, two
// lattice points and Nsym 4 the factor is 16, so an atom with occupancy 0.5 adds 8.
std::string composition_text(int32_t n) {
  const Phase_Controls& f = ph(1);
  murv::latsym(f.Spg_Symbol.view());
  int32_t centring = 1;
  // latsym reports through shared state. A rejected symbol has its error cleared, so that it does
  // not linger for later symmetry code, and the centring stays 1.
  if (murv::symmetry_error.failed) murv::symmetry_error.clear();
  else centring = murv::current_lattice.points;
  const float per_cell = float(f.Cen) * float(centring) * float(f.Nsym);
  std::array<float, N_SPE + 1> content{};
  std::vector<int32_t> order;
  for (int32_t i = 1; i <= f.Nat; ++i) {
    // The sign of the species number is ignored, and a number outside 1..N_SPE is skipped because
    // it would index past content.
    const int32_t t = std::abs(Atom_Species(i, n));
    if (t < 1 || t > N_SPE) continue;
    // Keeps the species in the order in which the atoms first name them, which is the order of the
    // composition text.
    if (std::find(order.begin(), order.end(), t) == order.end()) order.push_back(t);
    content[std::size_t(t)] += per_cell * params().Atom_Values(i, AS_Occ);
  }
  std::string text;
  for (int32_t t : order) {
    std::string name(fio::trim(model().Species.Sp_Name(t, n).view()));
    // Gives the usual element spelling, so "CL" becomes "Cl" and "c" becomes "C".
    name = name.size() <= 1 ? murv::u_case(name) : murv::u_case(name.substr(0, 1)) + murv::l_case(name.substr(1));
    text = std::string(fio::trim(text)) + "  " + name + std::to_string(int32_t(std::trunc(content[std::size_t(t)])));
  }
  if (text.size() > 80) text.resize(80);
  return text;
}

void Write_Superflip_Input(std::ostream& out, int32_t n) {
  lines(out, {"# Superflip input file from Korvalin", ""});
  fio::write(out, "(a,a)", "title ", export_title());
  lines(out, {"perform CF", "terminal yes", "# keywords describing the file output", "", "outputfile superflip.xplor",
              "outputformat xplor", "", "# keywords describing crystallographic data", "", "dimension 3",
              "realdimension 3", "voxel  AUTO"});
  cell_line(out);
  lines(out, {""});
  symmetry_block(out);
  lines(out, {"", "# keywords influencing the algorithm", "", "derivesymmetry yes", "searchsymmetry average",
              "delta AUTO", "weakratio   0.00", "biso        2.500", "randomseed  AUTO", "maxcycles 10000",
              "normalize no"});
  composition_line(out, n);
  lines(out, {"polish yes", "coverage yes", "convergencemode normal       0.80", "expandedlog no", "bestdensities 1",
              "repeatmode  1", "", "# Reflection list, as intensities (F**2)", "", "dataformat shelx"});
  fio::write(out, "(2a)", "fbegin  ", reflection_file(n));
  lines(out, {"endf"});
}

void Write_Superflip_Input(int32_t n) {
  // The kind given to the opener and the unit looked up and closed below belong together; change
  // them as a pair.
  Open_Run_File(Superflip_Kind, n, 1);
  fio::Unit* u = opened(Superflip_Unit);
  if (u == nullptr) return;
  Write_Superflip_Input(u->out(), n);
  front().Units.close(Superflip_Unit);
}

void Write_Edma_Input(std::ostream& out, int32_t n) {
  lines(out, {"# EDMA input file from Korvalin", ""});
  fio::write(out, "(a,a)", "title ", export_title());
  // The inputfile name has to stay the same as the outputfile name in the Superflip file.
  lines(out, {"# keywords describing the file output", "", "inputfile superflip.xplor", "outputbase superflip",
              "export edma.ins", "centerofcharge yes"});
  composition_line(out, n);
  lines(out, {"numberofatoms composition", "plimit 1.5 sigma", "", "# keywords describing crystallographic data"});
  cell_line(out);
  lines(out, {""});
  symmetry_block(out);
}

void Write_Edma_Input(int32_t n) {
  Open_Run_File(Edma_Kind, n, 1);
  fio::Unit* u = opened(Edma_Unit);
  if (u == nullptr) return;
  Write_Edma_Input(u->out(), n);
  front().Units.close(Edma_Unit);
}

}  // namespace kv
