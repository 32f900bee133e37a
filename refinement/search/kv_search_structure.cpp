// The structure file the 3-D viewer shows while a search runs on a phase described by symmetry
// modes: simann.kvs, rewritten every cycle with the current configuration (the scene writer
// gives it for crystal and magnetic phases).
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "murvlib/murv_string_utilities.h"
#include "refinement/exports/kv_scene_detail.h"
#include "refinement/search/kv_searches.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "runtime/format.h"
#include "runtime/units.h"

namespace kv {

namespace {

std::string trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// Places text from column col (1-based): the line is cut (or padded) to col - 1 characters first.
void place(std::string& line, std::size_t col, const std::string& text) {
  line.resize(col - 1, ' ');
  line += text;
}

std::string coordinate_text(float v) {
  std::string s(30, ' ');
  murv::setnum_std(v, 0.0f, s);
  return trimmed(s);
}

}  // namespace

void Write_Anneal_Structure(int32_t Iph, int32_t unit) {
  fio::Unit* u = front().Units.find(unit);
  const Phase_Controls& f = ph(Iph);
  if (u == nullptr || !u->writable() || f.Nat <= 0) return;
  std::ostream& out = u->out();
  int32_t Iat0 = 0;
  for (int32_t k = 1; k < Iph; ++k) Iat0 += ph(k).Nat;
  const murv::Crystal_Cell& c = f.Phase_Cell;
  const Model& m = model();
  const auto& v = params().Atom_Values;

  fio::write(out, "(a)", "!Title: Current Structure output by Simulated Annealing");
  std::string line = "SPACEG " + std::string(f.Spg_Symbol.view());
  line.resize(80, ' ');
  fio::write(out, "(a)", line);
  line = fio::line("(a,3f12.5,3f12.3)", "CELL ", c.cell_len[0], c.cell_len[1], c.cell_len[2], c.cell_ang[0],
                   c.cell_ang[1], c.cell_ang[2]);
  line.resize(80, ' ');
  fio::write(out, "(a)", line);
  fio::write(out, "(a)", "box -0.29 1.29  -0.31 1.31 -0.25 1.25");

  for (int32_t j = 1; j <= f.Nat; ++j) {
    const int32_t i = Iat0 + j;
    const Atom_Record& a = atom(i);
    std::array<float, 3> p{v(i, AS_X), v(i, AS_Y), v(i, AS_Z)};
    for (int32_t r = 1; r <= m.N_vector_modes(Iph); ++r) {
      const Symmetry_Mode_Vector& mv = mode_vector(r, Iph);
      // An amplitude number outside the phase's list moves nothing (the set-up refuses it).
      if (mv.Atm.view() != a.Atom_Label.view() || mv.Nm < 1 || mv.Nm > f.Furth) continue;
      const float amp = Mode_Amp(Iph, mv.Nm);
      p[0] += mv.Coeff * mv.Vx * amp;
      p[1] += mv.Coeff * mv.Vy * amp;
      p[2] += mv.Coeff * mv.Vz * amp;
    }
    line = "Atom " + std::string(a.Atom_Label.view()) + " ";
    place(line, 17, coordinate_text(p[0]));
    place(line, 29, coordinate_text(p[1]));
    place(line, 41, coordinate_text(p[2]));
    // The display part of the information text, up to its BOND, CONN or POLY keyword, with a
    // colour name turned into red, green, blue and 1.00.
    std::string shown = scene::display_text(a.Atom_Info.view(), true, true);
    scene::apply_colour(shown);
    fio::write(out, "(a)", trimmed(line) + "  " + trimmed(shown));
  }

  for (int32_t j = 1; j <= f.Nat; ++j) {
    const std::string info(atom(Iat0 + j).Atom_Info.view());
    if (trimmed(info).empty()) continue;
    const std::string u8 = fio::upper(info);
    // Each keyword line runs to the end of the 80-character text, its blanks included (the
    // scene file's own records are trimmed).
    for (std::string_view key : {"BOND", "CONN", "POLY"}) {
      const std::size_t k = u8.find(key);
      if (k != std::string::npos) fio::write(out, "(a)", info.substr(k));
    }
  }
}

}  // namespace kv
