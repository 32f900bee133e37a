// The atom-coordinates file: every position of each atom of a phase in the cell, one record
// per distinct position, named with the label and the running number of the position.
#include "refinement/exports/kv_atom_coordinates.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_math_3d.h"
#include "refinement/exports/kv_scene_files.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_run.h"
#include "runtime/format.h"

namespace kv {

namespace {

using murv::Vec3f;

constexpr int32_t Atm_Kind = 18, Atm_Unit = 22;
constexpr float Same = 2e-4f;

bool written_here(const Phase_Controls& f) {
  const int32_t jbt = std::abs(f.Jbt);
  const bool magnetic = jbt == 1 || jbt == 5 || jbt == 10 || (jbt == 15 && f.Jdi != 2);
  return !magnetic && jbt != 15 && f.Jdi != -1;
}

// Brings a position into [0, 0.99999) by whole translations. A coordinate just below 0
// (above -1e-5) would move to 0.99999 or above and back without end: it is taken as 0, so
// that 0.999995 is written as 0.00000 and never as -0.00001 or 1.00000.
void into_cell(Vec3f& y) {
  for (float& v : y) {
    if (!std::isfinite(v)) continue;
    v -= std::floor(v);
    if (v >= 0.99999f) v -= 1.0f;
    if (v < 0.0f) v = 0.0f;
  }
}

bool equal(const Vec3f& a, const Vec3f& b) {
  return std::abs(a[0] - b[0]) <= Same && std::abs(a[1] - b[1]) <= Same && std::abs(a[2] - b[2]) <= Same;
}

// The kind-A name: label, "_" and the running number, cut to eight characters.
std::string record_name(std::string_view label, int32_t k) {
  std::string name = std::string(fio::trim(label)) + "_" + std::to_string(k);
  name.resize(10, ' ');
  return name.substr(0, 8);
}

struct Atom_Writer {
  std::ostream& out;
  std::string_view label;
  std::vector<Vec3f> list;  // the positions written for the atom

  void record(const Vec3f& x) {
    list.push_back(x);
    fio::write(out, "(a8,1x,3f8.5)", record_name(label, int32_t(list.size())), x[0], x[1], x[2]);
  }
  bool known(const Vec3f& x) const {
    for (const Vec3f& e : list)
      if (equal(x, e)) return true;
    return false;
  }
};

}  // namespace

bool Write_Atom_Coordinates(std::ostream& out, int32_t p, int32_t before) {
  const Phase_Controls& f = ph(p);
  if (!written_here(f)) return false;
  const murv::Space_Group& g = f.Phase_SpaceGroup;
  const murv::Crystal_Cell& c = f.Phase_Cell;

  // Centring vectors of the symbol's lattice letter (none for P or an unknown letter).
  std::vector<Vec3f> centrings;
  murv::latsym(f.Spg_Symbol.view());
  if (murv::symmetry_error.failed) murv::symmetry_error.clear();
  else
    for (int32_t k = 1; k < murv::current_lattice.points; ++k) centrings.push_back(murv::current_lattice.translations[std::size_t(k)]);

  fio::write(out, "(a,i3)", "TITLE  Atom coordinates of phase no:", p);
  fio::write(out, "(a,6f11.6)", "CELL ", c.cell_len[0], c.cell_len[1], c.cell_len[2], c.cell_ang[0], c.cell_ang[1],
             c.cell_ang[2]);
  fio::write(out, "(a,a)", "SPGR ", f.Spg_Symbol);

  // The multiple cell: x' = B^T (x - o), B the inverse of A (|Jdi| 2) or of its transpose (-2).
  fio::Mat3f P{};
  Vec3f o{};
  for (int32_t i = 1; i <= 3; ++i) P(i, i) = 1.0f;
  if (std::abs(f.Jdi) == 2) {
    for (int32_t r = 1; r <= 3; ++r) {
      o[std::size_t(r - 1)] = f.Trans_Origin(r);
      for (int32_t s = 1; s <= 3; ++s) P(r, s) = f.Jdi == -2 ? f.Trans_Matrix(s, r) : f.Trans_Matrix(r, s);
    }
  }
  fio::Mat3f B{};
  int32_t singular = 0;
  murv::matrix_inverse(P, B, singular);

  const int32_t K = std::max(g.multiplicity, 1);
  const auto& val = params().Atom_Values;
  for (int32_t j = 1; j <= f.Nat; ++j) {
    const int32_t a = before + j;
    const Atom_Record& r = atom(a);
    const Vec3f x{val(a, AS_X), val(a, AS_Y), val(a, AS_Z)};
    std::vector<int32_t> ops;
    if (r.In != 0 && r.Fin != 0) {
      if (r.Fin >= r.In) {
        ops.push_back(1);
        for (int32_t s = r.In; s <= r.Fin; ++s) ops.push_back(s);
      }
    } else {
      for (int32_t s = 1; s <= K; ++s) ops.push_back(s);
    }
    Atom_Writer w{out, r.Atom_Label.view(), {}};
    for (std::size_t n = 0; n < ops.size(); ++n) {
      const int32_t s = ops[n];
      Vec3f y = x;
      if (g.multiplicity > 0 && s >= 1 && s <= g.multiplicity) y = g.ops[std::size_t(s - 1)].apply(x);
      Vec3f pos = y;  // y brought into the cell and moved back by the same translation
      Transform_Difference(B, o, pos);
      into_cell(pos);
      if (n > 0) {
        bool dup = w.known(pos);
        for (const Vec3f& t : centrings) {
          for (int32_t sign = 0; sign < 8 && !dup; ++sign) {
            Vec3f v = t;
            for (int32_t i = 0; i < 3; ++i)
              if (sign & (1 << i)) v[std::size_t(i)] = -v[std::size_t(i)];
            for (const Vec3f& e : w.list)
              if (equal(pos, Vec3f{e[0] + v[0], e[1] + v[1], e[2] + v[2]})) dup = true;
          }
        }
        if (dup) continue;
      }
      w.record(pos);
    }
    // In a multiple cell the inversion and centring copies are added explicitly.
    if (std::abs(f.Jdi) == 2) {
      if (f.Cen == 2) {
        const std::size_t m = w.list.size();
        for (std::size_t k = 0; k < m; ++k) {
          Vec3f v{-w.list[k][0], -w.list[k][1], -w.list[k][2]};
          into_cell(v);
          if (!w.known(v)) w.record(v);
        }
      }
      const std::size_t m = w.list.size();
      for (const Vec3f& t : centrings) {
        for (std::size_t k = 0; k < m; ++k) {
          Vec3f v{w.list[k][0] + t[0], w.list[k][1] + t[1], w.list[k][2] + t[2]};
          into_cell(v);
          if (!w.known(v)) w.record(v);
        }
      }
    }
  }
  return true;
}

void Write_Atom_Coordinates(int32_t p, int32_t before) {
  if (!written_here(ph(p))) {
    Write_Message_Line("No atom-coordinates file for phase " + std::to_string(p) +
                       ": magnetic and modulated phases are not written in this form");
    return;
  }
  Open_Run_File(Atm_Kind, 1, p);
  fio::Unit* u = run_unit(Atm_Unit);
  if (Run_Failed() || u == nullptr) {
    // The other outputs of the run go on; the message names the file.
    std::string_view msg = Run_Message();
    if (msg.rfind(" => ", 0) == 0) msg.remove_prefix(4);  // the message line adds its own mark
    Write_Message_Line(msg);
    return;
  }
  Write_Atom_Coordinates(u->out(), p, before);
  front().Units.close(Atm_Unit);
}

}  // namespace kv
