// The structure file the 3-D viewer shows while a search runs on a phase described by symmetry
// modes: simann.kvs, rewritten every cycle with the current configuration (the scene writer
// gives it for crystal and magnetic phases).
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "murvlib/murv_string_utilities.h"
#include "refinement/search/kv_searches.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_run.h"
#include "runtime/format.h"
#include "runtime/units.h"

namespace kv {

namespace {

struct Named_Colour {
  std::string_view name;
  float r, g, b;
};
// Searched from the last entry down, so DARKGREEN, SEAGREEN and DEEPPINK win over GREEN and PINK.
constexpr std::array<Named_Colour, 19> colours{{{"BLACK", 0.00f, 0.00f, 0.00f},   {"WHITE", 1.00f, 1.00f, 1.00f},
                                                {"YELLOW", 1.00f, 1.00f, 0.00f},  {"RED", 1.00f, 0.00f, 0.00f},
                                                {"GREEN", 0.00f, 1.00f, 0.00f},   {"BLUE", 0.00f, 0.00f, 1.00f},
                                                {"GREY", 0.50f, 0.50f, 0.50f},    {"VIOLET", 0.90f, 0.50f, 0.90f},
                                                {"CYAN", 0.00f, 1.00f, 1.00f},    {"BROWN", 0.54f, 0.27f, 0.07f},
                                                {"DARKGREEN", 0.00f, 0.39f, 0.00f}, {"SEAGREEN", 0.18f, 0.54f, 0.34f},
                                                {"ORANGE", 1.00f, 0.64f, 0.00f},  {"SALMON", 0.97f, 0.50f, 0.44f},
                                                {"PINK", 1.00f, 0.75f, 0.79f},    {"DEEPPINK", 1.00f, 0.08f, 0.57f},
                                                {"MAGENTA", 1.00f, 0.00f, 1.00f}, {"PURPLE", 0.63f, 0.12f, 0.94f},
                                                {"GOLD", 1.00f, 0.84f, 0.00f}}};

std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return u;
}

std::string trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// Places text from column col (1-based): the line is cut (or padded) to col - 1 characters first.
void place(std::string& line, std::size_t col, const std::string& text) {
  line.resize(col - 1, ' ');
  line += text;
}

// The display part of an atom's information text: after its first "#", up to the first BOND
// (else CONN, else POLY) keyword, with a colour name turned into its red, green, blue and 1.00.
std::string display_text(std::string_view info) {
  std::string t(info);
  const std::size_t hash = t.find('#');
  if (hash != std::string::npos) t = t.substr(hash + 1);
  const std::string u = upper(t);
  for (std::string_view key : {"BOND", "CONN", "POLY"}) {
    const std::size_t k = u.find(key);
    if (k != std::string::npos) {
      t.resize(k);
      break;
    }
  }
  const std::string uc = upper(t);
  if (uc.find("COLOR") == std::string::npos) return t;
  for (std::size_t n = colours.size(); n-- > 0;) {
    std::string padded(colours[n].name);
    padded.resize(9, ' ');
    // A name at the end of the text still counts: its padding is the text's own blanks.
    const std::size_t k = (uc + std::string(9, ' ')).find(padded);
    if (k == std::string::npos || k >= uc.size()) continue;
    t.resize(k);
    t += fio::line("(4f5.2)", colours[n].r, colours[n].g, colours[n].b, 1.0f);
    break;
  }
  return t;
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
    fio::write(out, "(a)", trimmed(line) + "  " + trimmed(display_text(a.Atom_Info.view())));
  }

  for (int32_t j = 1; j <= f.Nat; ++j) {
    const std::string info(atom(Iat0 + j).Atom_Info.view());
    if (trimmed(info).empty()) continue;
    const std::string u8 = upper(info);
    for (std::string_view key : {"BOND", "CONN", "POLY"}) {
      const std::size_t k = u8.find(key);
      if (k != std::string::npos) fio::write(out, "(a)", info.substr(k));
    }
  }
}

}  // namespace kv
