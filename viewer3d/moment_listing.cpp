// The magnetic moment listing: the magnetic tables, then for each magnetic atom the real
// moment of each of its positions at every lattice translation that keeps the position in
// the drawing box, term by term and summed, with the Cartesian length of the sum.
#include <cmath>
#include <string>

#include "runtime/format.h"
#include "viewer3d/scene_file.h"

namespace kvs {

namespace {

constexpr float two_pi = 6.2831855f;  // 2π in single precision
constexpr std::size_t text_width = 80;

// The k-vector of a term; a term naming no vector of the table is listed with k = 0.
Vec3 term_k(const Moment_Term& t) {
  if (!scene.k_vectors || t.k_index < 1 || std::size_t(t.k_index) > scene.k_vectors->size()) return {0, 0, 0};
  return (*scene.k_vectors)[std::size_t(t.k_index - 1)];
}

// The Cartesian length of moment components along a, b, c (their own length without a cell).
float cartesian_length(const Vec3& s) {
  const Vec3 v = frame.cell ? mat_vec(frame.cell->edges, s) : s;
  return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

void list_tables(std::ostream& out) {
  if (scene.magnetic_lattice) out << " Magnetic lattice type : " << *scene.magnetic_lattice << '\n';
  out << " \n";
  if (scene.k_vectors) {
    out << " Magnetic k-vectors :\n";
    for (const Vec3& k : *scene.k_vectors) fio::write(out, "(3f8.3)", k);
  }
  out << " \n";
  // The operator tables are stored with the lattice letter.
  if (scene.magnetic_lattice || !scene.symmetry_texts.empty()) {
    out << " Symmetry operations :\n";
    for (std::size_t i = 0; i < scene.symmetry_texts.size(); ++i) {
      out << "SYMM " << pad(scene.symmetry_texts[i], text_width) << '\n';
      if (i < scene.magnetic_texts.size())
        for (const std::string& m : scene.magnetic_texts[i]) out << pad(m, text_width) << '\n';
    }
  }
  out << " \n";
}

// The terms and the sum of position p at translation t.
void list_translation(std::ostream& out, const Scene_Magnetic_Atom& m, std::size_t p, const std::array<int32_t, 3>& t) {
  const std::string where = fio::line("(a,i4,a,i4,a,i4,a)", "(", t[0], ",", t[1], ",", t[2], ")");
  out << std::string(30, ' ') << pad(where, text_width) << '\n';
  Vec3 s{};
  for (const Moment_Term& term : m.terms) {
    const Vec3 k = term_k(term);
    const float dot = k[0] * float(t[0]) + k[1] * float(t[1]) + k[2] * float(t[2]);
    const float alpha = -two_pi * (dot + term.phase);
    const float ca = std::cos(alpha), sa = std::sin(alpha);
    Vec3 mom{};
    for (std::size_t j = 0; j < 3; ++j) {
      const std::complex<float> c = p < term.components.size() ? term.components[p][j] : std::complex<float>{};
      mom[j] = c.real() * ca - c.imag() * sa;
      s[j] += mom[j];
    }
    fio::write(out, "(46x,2i5,3f9.3)", term.k_index, term.operator_set, mom);
  }
  out << std::string(56, ' ') << std::string(36, '-') << '\n';
  fio::write(out, "(56x,4f9.3)", s, cartesian_length(s));
}

void list_atom(std::ostream& out, const Scene_Magnetic_Atom& m) {
  out << "Atom : " << pad(m.label, 10) << pad(m.species, 2) << '\n';
  out << std::string(84, '-') << '\n';
  out << "        x        y        z        Translation    k MSYM     m(a)     m(b)     m(c)     Mtot\n";
  Ensure_Scene_Box();
  const Scene_Box& b = *frame.box;
  for (std::size_t p = 0; p < m.copies.size(); ++p) {
    const Vec3& x = m.copies[p];
    fio::write(out, "(3f9.3)", x);
    for (int32_t tx = box_cell(b.x_min) - 1; tx <= box_cell(b.x_max) + 1; ++tx)
      for (int32_t ty = box_cell(b.y_min) - 1; ty <= box_cell(b.y_max) + 1; ++ty)
        for (int32_t tz = box_cell(b.z_min) - 1; tz <= box_cell(b.z_max) + 1; ++tz)
          if (Inside_Box({x[0] + float(tx), x[1] + float(ty), x[2] + float(tz)}))
            list_translation(out, m, p, {tx, ty, tz});
  }
}

}  // namespace

void List_Magnetic_Moments(std::ostream& out) {
  if (scene.magnetic_atoms.empty()) {
    out << "No moments found\n";
    return;
  }
  list_tables(out);
  for (const Scene_Magnetic_Atom& m : scene.magnetic_atoms) list_atom(out, m);
}

}  // namespace kvs
