// The SHELX instruction file and the console Fourier program's template of phase 1.
#include "refinement/exports/kv_structure_inputs.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "refinement/state/kv_limits.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_sfac.h"
#include "runtime/format.h"
#include "runtime/job_folder.h"

namespace kv {

namespace {

constexpr int32_t Input_Kind = 17, Input_Unit = 21;

float atom_value(int32_t a, int32_t slot) { return params().Atom_Values(a, slot); }

// Phase 1's cell as the run refined it.
std::array<float, 6> first_cell() {
  const murv::Crystal_Cell& c = ph(1).Phase_Cell;
  return {c.cell_len[0], c.cell_len[1], c.cell_len[2], c.cell_ang[0], c.cell_ang[1], c.cell_ang[2]};
}

// The message that refuses a phase whose first atom has no occupancy (there is no scale to
// put the other atoms against), shown on the message line.
bool first_occupancy_usable(std::string_view file_kind) {
  if (ph(1).Nat < 1 || atom_value(1, AS_Occ) != 0.0f) return true;
  Write_Message_Line("No " + std::string(file_kind) + " written: the first atom " +
                     std::string(atom(1).Atom_Label.trimmed()) + " of phase 1 has occupancy 0");
  return false;
}

// SHELX allows four characters in a label: cut longer ones and, when the cut label repeats
// one written before, end it with the smallest number that makes it new.
std::vector<std::string> shelx_labels(int32_t nat) {
  std::vector<std::string> out;
  std::set<std::string> used;
  for (int32_t j = 1; j <= nat; ++j) {
    std::string l(atom(j).Atom_Label.trimmed().substr(0, 4));
    if (used.count(l) != 0) {
      for (int32_t k = 1; k < 10000; ++k) {
        const std::string d = std::to_string(k);
        const std::string c = l.substr(0, std::min(l.size(), 4 - d.size())) + d;
        if (used.count(c) == 0) {
          l = c;
          break;
        }
      }
    }
    used.insert(l);
    out.push_back(l);
  }
  return out;
}

// The element symbol of a species name ("FE3+" gives "Fe", "O-2" gives "O"): its leading
// letters, at most two, with the second in lower case.
std::string element_symbol(std::string_view name) {
  std::string s;
  for (char c : name) {
    if (!std::isalpha(static_cast<unsigned char>(c)) || s.size() == 2) break;
    s += s.empty() ? char(std::toupper(static_cast<unsigned char>(c))) : char(std::tolower(static_cast<unsigned char>(c)));
  }
  return s.empty() ? std::string(fio::trim(name)) : s;
}

int32_t lattice_number(const Phase_Controls& f) {
  murv::latsym(f.Spg_Symbol.view());
  char letter = 'P';
  if (murv::symmetry_error.failed) murv::symmetry_error.clear();
  else letter = murv::current_lattice.letter.view()[0];
  int32_t l = 1;
  switch (letter) {
    case 'A': l = 5; break;
    case 'B': l = 6; break;
    case 'C': l = 7; break;
    case 'I': l = 2; break;
    case 'R': l = 3; break;
    case 'F': l = 4; break;
    default: l = 1; break;
  }
  return f.Cen == 1 ? -l : l;
}

int32_t centring_count() {
  murv::latsym(ph(1).Spg_Symbol.view());
  if (murv::symmetry_error.failed) {
    murv::symmetry_error.clear();
    return 1;
  }
  return murv::current_lattice.points;
}

// The opened run file for the kind's second argument, or null after the stop box.
fio::Unit* open_input(int32_t selector) {
  Open_Run_File(Input_Kind, selector, 1);
  fio::Unit* u = run_unit(Input_Unit);
  if (Run_Failed() || u == nullptr) {
    Stop_Warning_Box(Run_Message(), 1);
    return nullptr;
  }
  return u;
}

}  // namespace

std::string export_title() {
  std::string t(runc().Pcr_Title.view());
  if (t.rfind("COMM", 0) == 0) t = t.substr(4);
  return std::string(fio::trim(t));
}

bool Write_Shelx_Ins(std::ostream& out, int32_t n) {
  if (!first_occupancy_usable("SHELX file")) return false;
  const Phase_Controls& f = ph(1);
  const int32_t nat = f.Nat;
  float lambda = pat(n).Lambda_Pair(1);
  if (std::abs(php(1, n).Irf) == 4 || runc().Cry == 4) lambda = php(1, n).Lambda;
  const std::array<float, 6> c = first_cell();
  fio::write(out, "(a,a)", "TITL ", export_title());
  fio::write(out, "(a,f8.4,6f10.4)", "CELL ", lambda, c[0], c[1], c[2], c[3], c[4], c[5]);
  fio::write(out, "(a,i4,6f10.4)", "ZERR ", 1, 0.001f, 0.001f, 0.001f, 0.0f, 0.0f, 0.0f);
  fio::write(out, "(a,i3)", "LATT ", lattice_number(f));
  for (int32_t k = 2; k <= f.Nsym; ++k)
    fio::write(out, "(a,a)", "SYMM ", f.Phase_SpaceGroup.op_symbols[std::size_t(k - 1)]);

  // Cell contents by species, species in the order the atoms first use them.
  std::array<float, N_SPE + 1> content{};
  std::array<bool, N_SPE + 1> seen{};
  std::string sfac = "SFAC";
  int32_t species = 0;
  const float per_cell = float(f.Cen) * float(centring_count()) * float(f.Nsym);
  std::vector<int32_t> type(std::size_t(nat + 1), 0);
  for (int32_t i = 1; i <= nat; ++i) {
    const int32_t t = std::abs(Atom_Species(i, n));
    type[std::size_t(i)] = t;
    if (t < 1 || t > N_SPE) continue;
    content[std::size_t(t)] += per_cell * atom_value(i, AS_Occ);
    if (!seen[std::size_t(t)]) {
      seen[std::size_t(t)] = true;
      sfac = std::string(fio::trim(sfac)) + "  " + element_symbol(model().Species.Sp_Name(t, n).view());
      ++species;
    }
  }
  fio::write(out, "(a)", fio::trim(sfac));
  fio::OutItems unit;
  fio::add_item(unit, "UNIT ");
  for (int32_t t = 1; t <= species; ++t) fio::add_item(unit, int32_t(std::trunc(content[std::size_t(t)])));
  fio::write_items(out, fio::format("(a,16i4)"), unit);
  for (std::string_view t : {"OMIT  ", "L.S.  3 ", "WGHT  0.000 ", "FMAP  2  -3  28  60  0 ",
                             "GRID -2  -2  -2   2   2   2", "FVAR  1.0"})
    fio::write(out, "(a)", t);

  const std::vector<std::string> labels = shelx_labels(nat);
  if (nat > 0) {
    const float m1 = float(atom(1).Mult);
    const float scale = m1 / (float(f.Phase_SpaceGroup.multiplicity) * atom_value(1, AS_Occ));
    for (int32_t i = 1; i <= nat; ++i) {
      std::string label = labels[std::size_t(i - 1)];
      label.resize(6, ' ');  // the label field keeps its six columns
      const float x = atom_value(i, AS_X), y = atom_value(i, AS_Y), z = atom_value(i, AS_Z);
      const float occ = 10.0f + atom_value(i, AS_Occ) * scale;
      if (atom(i).N_t != 2 || std::abs(f.Jbt) == 4) {
        fio::write(out, "(a,1x,i2,1x,5f12.5)", label, type[std::size_t(i)], x, y, z, occ,
                   atom_value(i, AS_Biso) / 78.95683f);
        continue;
      }
      murv::Adp6 b{};
      for (int32_t k = 0; k < 6; ++k) b[std::size_t(k)] = atom_value(i, AS_Beta11 + k);
      const murv::Adp6 u = murv::convert_betas_u(b, f.Phase_Cell);
      fio::write(out, "(a,1x,i2,1x,6f12.5,a)", label, type[std::size_t(i)], x, y, z, occ, u[0], u[1], " = ");
      fio::write(out, "(a,4f12.5)", "          ", u[2], u[5], u[4], u[3]);
    }
  }
  fio::write(out, "(a)", "HKLF 3");
  fio::write(out, "(a)", "END  ");
  return true;
}

void Write_Shelx_Ins(int32_t n) {
  if (!first_occupancy_usable("SHELX file")) return;
  fio::Unit* u = open_input(0);
  if (u == nullptr) return;
  Write_Shelx_Ins(u->out(), n);
  front().Units.close(Input_Unit);
}

bool Write_Fourier_Template(std::ostream& out, int32_t n) {
  if (!first_occupancy_usable("Fourier template")) return false;
  const Phase_Controls& f = ph(1);
  const int32_t nat = f.Nat;
  const std::array<float, 6> c = first_cell();
  fio::write(out, "(a)", "  ! Template file to be used with the program ORVAST");
  fio::write(out, "(a)", "  ! Title of the job");
  fio::write(out, "(a,2x,a,/)", "Titl", export_title());
  fio::write(out, "(a)", "  ! Cell parameters");
  fio::write(out, "(a,2x,6f10.4,/)", "Cell", c[0], c[1], c[2], c[3], c[4], c[5]);
  if (nat > 0) {
    fio::write(out, "(a)", "  ! Atoms in the asymmetric unit ");
    // Chemical occupancies against the first site (the first two atoms when they share it).
    const float M = float(f.Phase_SpaceGroup.multiplicity);
    std::vector<float> w(std::size_t(nat + 1), 0.0f);
    for (int32_t j = 1; j <= nat; ++j) {
      const murv::Vec3f x{atom_value(j, AS_X), atom_value(j, AS_Y), atom_value(j, AS_Z)};
      const int32_t m = murv::get_multip_pos(x, f.Phase_SpaceGroup);
      w[std::size_t(j)] = atom_value(j, AS_Occ) / (float(m) / M);
    }
    float g = w[1];
    if (nat >= 2) {
      float d = 0;
      for (int32_t k = AS_X; k <= AS_Z; ++k) d += std::abs(atom_value(1, k) - atom_value(2, k));
      if (d < 0.001f) g = w[1] + w[2];
    }
    for (int32_t j = 1; j <= nat; ++j)
      fio::write(out, "(a,a,4f10.5)", "Atom  ", atom(j).Atom_Label, atom_value(j, AS_X), atom_value(j, AS_Y),
                 atom_value(j, AS_Z), w[std::size_t(j)] / g);
  }
  fio::write(out, "(/,a)", "  ! Space group symbol");
  fio::write(out, "(a,a,/)", "Spgr ", f.Spg_Symbol);
  fio::write(out, "(a)", "  ! Type of Fourier synthesis ");
  const int32_t jbt = std::abs(f.Jbt);
  fio::write(out, "(a,/)", (jbt == 2 || jbt == 3) ? "Fourier Patt FOSQ" : "Fourier Fobs ");
  fio::write(out, "(a)", "  ! Name of the Fourier-reflection file");
  // The reflection file beside this template, named without the job's folder: nelvin enters
  // the template's folder before it starts orvast, and orvast opens the name from the folder
  // it runs in (and reads it as one word, which a blank of the folder would cut).
  std::string file(front().Job_Code());
  file.erase(0, fio::job_folder_length(file, fio::windows_paths));
  if (dims().npatt > 1) file += "_" + std::to_string(n);
  fio::write(out, "(a,a,/)", "File  fou ", file + ".fou");
  fio::write(out, "(a)", "  ! Format of the Fourier-reflection file");
  const int32_t fou = std::abs(pat(n).Fou);
  if (fou == 3) fio::write(out, "(a,/)", "Form    h k l   A  B  fo ");
  if (fou == 4) fio::write(out, "(a,/)", "Form    h k l fo fc phase");
  fio::write(out, "(a)", "  ! List distances");
  fio::write(out, "(a,/)", "List   dist  0.6  2.6");
  fio::write(out, "(a)", "  ! Standard output binary file");
  fio::write(out, "(a,/)", "File   bin");
  fio::write(out, "(a)", "  ! Peak search ");
  fio::write(out, "(a,i3,/)", "Scan ", std::max(nat, 5));
  fio::write(out, "(a)", "  ! End of file");
  fio::write(out, "(a)", "End ");
  return true;
}

void Write_Fourier_Template(int32_t n) {
  if (!first_occupancy_usable("Fourier template")) return;
  fio::Unit* u = open_input(1);
  if (u == nullptr) return;
  Write_Fourier_Template(u->out(), n);
  front().Units.close(Input_Unit);
}

}  // namespace kv
