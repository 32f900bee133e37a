// Magnetic atoms and their moment lists (see scene_magnetic.h).
#include "viewer3d/scene_magnetic.h"

#include <cmath>

#include "kit/gl/gl_api.h"
#include "murvlib/murv_math_general.h"

namespace kvs {

namespace {

using kit::gl::gl_api;
namespace glc = kit::gl::glc;
using cplx = std::complex<float>;

constexpr float two_pi = 6.2831855f;

// exp(−2πi x) as the complex exponential of a purely imaginary argument.
cplx cis_minus(float x) { return std::exp(cplx(0, -two_pi * x)); }

// Plain sum of products, with no metric: it serves for k·x, where k is in reciprocal and x in
// direct cell coordinates, so the result is a phase in turns.
float dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// k_index counts from 1, so index 1 is element 0. The optional and the index are not checked here:
// Add_Magnetic_Atom keeps only terms whose index lies within the table.
Vec3 k_of(const Moment_Term& t) { return (*scene.k_vectors)[std::size_t(t.k_index - 1)]; }

// U·v: components along the cell edges to Cartesian (the identity without a cell).
Vec3 edges_to_cart(const Vec3& v) { return frame.cell ? mat_vec(frame.cell->edges, v) : v; }

// Draws one moment at the current origin. The list's arrow points along +x: the second rotation is
// applied to it first and lifts it towards z by s[2], then the first turns it about z by s[1]. An
// s[2] of 90 thus makes it point along z.
void arrow(const Vec3& m, const Rgba& colour, float scale) {
  auto& gl = gl_api();
  const Vec3 s = Cart_To_Spherical(edges_to_cart(m));
  gl.PushMatrix();
  gl.Rotatef(s[1], 0, 0, 1);
  gl.Rotatef(-s[2], 0, 1, 0);
  // A moment of nearly zero length draws nothing; scaling x by zero would also make the matrix
  // singular.
  if (s[0] > 0.0001f) {
    // Only x is stretched, so a longer moment gives a longer arrow of the same thickness.
    gl.Scalef(s[0] * scale, 1, 1);
    gl.Materialfv(glc::FRONT_AND_BACK, glc::AMBIENT_AND_DIFFUSE, colour.data());
    gl.CallList(shapes.moment_arrow_list);
  }
  gl.PopMatrix();
}

// The 201 points of the envelope of copy i: φ = j·2π/(−200), the tip at half scale.
void envelope_vertices(const Scene_Magnetic_Atom& m, std::size_t i) {
  std::vector<float> theta(m.terms.size());
  for (int j = 0; j <= 200; ++j) {
    const float phi = float(j) * two_pi / -200.0f;
    // All terms get the same angle, so the tip runs through one full turn of the common phase.
    // Point 50 has φ = −π/2, and point 200 falls on point 0 and closes the curve.
    for (float& t : theta) t = phi;
    const Vec3 v = moment_of_copy(m, i, theta);
    const Vec3 c = edges_to_cart({v[0] * m.scale * 0.5f, v[1] * m.scale * 0.5f, v[2] * m.scale * 0.5f});
    gl_api().Vertex3f(c[0], c[1], c[2]);
  }
}

}  // namespace

// Sums the real parts of component·exp(i(theta − 2π·phase)) over the terms. Here theta is in
// radians while the phase is in turns, and theta needs one value per term, also when only_term
// picks a single one. A component 1 with phase 0 and theta = −π gives −1.
Vec3 moment_of_copy(const Scene_Magnetic_Atom& m, std::size_t i, std::span<const float> theta, int only_term) {
  Vec3 r{};
  for (std::size_t c = 0; c < m.terms.size(); ++c) {
    if (only_term >= 0 && c != std::size_t(only_term)) continue;
    const Moment_Term& t = m.terms[c];
    const cplx f = std::exp(cplx(0, theta[c] - two_pi * t.phase));
    for (int a = 0; a < 3; ++a) r[a] += (t.components[i][a] * f).real();
  }
  return r;
}

// Copies the usable terms, works out every symmetry copy with its moment components, then compiles
// the lists. The magnetic tables must be stored beforehand, since the k vectors and the operator
// texts are read from them.
void Add_Magnetic_Atom(std::string_view label, std::string_view species, const Vec3& position,
                       std::span<const Moment_Term> terms, float scale, bool hidden, bool group,
                       const Envelope_Options& env) {
  if (scene.magnetic_atoms.empty() && shapes.moment_arrow_list == 0) Build_Moment_Arrow_List();
  Scene_Magnetic_Atom& node = scene.magnetic_atoms.emplace_back();
  node.label = pad(label, 10);
  node.species = pad(species, 2);
  node.position = murv::modulo_lat(position);
  node.hidden = hidden;
  node.group = group;
  node.scale = scale;

  murv::Space_Group lattice;
  set_lattice_group(scene.magnetic_lattice.value_or("P"), lattice);
  const std::size_t nlat = std::size_t(std::max(1, lattice.lattice_points));
  const std::size_t nsym = scene.symmetry_texts.size();
  const std::size_t n = nsym * nlat;
  // The shift made by modulo_lat goes into each term's phase as k·d, so that the moment still
  // belongs to the position as given. If x moves from −0.25 to 0.75, d is 1 and k = 0.5 adds half
  // a turn.
  const Vec3 d{node.position[0] - position[0], node.position[1] - position[1], node.position[2] - position[2]};
  const std::size_t nk = scene.k_vectors ? scene.k_vectors->size() : 0;
  for (const Moment_Term& in : terms) {
    // A term naming no propagation vector or no operator set of the tables is left out.
    if (in.k_index < 1 || std::size_t(in.k_index) > nk || in.operator_set < 1) continue;
    // The operator set must exist for every symmetry operator, because the loop over the copies
    // below indexes the texts without another check.
    bool sets_ok = scene.magnetic_texts.size() >= nsym;
    for (std::size_t s = 0; sets_ok && s < nsym; ++s)
      sets_ok = scene.magnetic_texts[s].size() >= std::size_t(in.operator_set);
    if (!sets_ok) continue;
    Moment_Term& t = node.terms.emplace_back(in);
    t.phase = in.phase + dot(k_of(in), d);
    t.components.assign(n, {});
  }
  node.copies.assign(n, {});
  for (std::size_t c = 0; c < nlat; ++c)
    for (std::size_t s = 0; s < nsym; ++s) {
      // Copies are numbered centring by centring: with 4 operators, operator 2 of centring 1 (both
      // from 0) is copy 6. The components of each term use the same index.
      const std::size_t p = c * nsym + s;
      fio::Mat3i r;
      murv::Vec3f tr{};
      murv::read_xsym(scene.symmetry_texts[s], 1, r, tr);
      Vec3 x1{};
      for (int i = 0; i < 3; ++i)
        x1[i] = float(r(i + 1, 1)) * node.position[0] + float(r(i + 1, 2)) * node.position[1] +
                float(r(i + 1, 3)) * node.position[2] + tr[i];
      const auto& l = lattice.lattice_translations[c];
      const Vec3 x3 = murv::modulo_lat(Vec3{x1[0] + l[0], x1[1] + l[1], x1[2] + l[2]});
      node.copies[p] = x3;
      // Holds the centring translation plus whatever modulo_lat moved, so the phase below accounts
      // for both.
      const Vec3 delta{x3[0] - x1[0], x3[1] - x1[1], x3[2] - x1[2]};
      for (Moment_Term& t : node.terms) {
        // In turns, as is phi of the MSYM text; cis_minus brings in the 2π. The angles passed to
        // moment_of_copy are in radians instead.
        const float theta = dot(k_of(t), delta);
        fio::Mat3i rm;
        float phi = 0;
        murv::read_msymm(scene.magnetic_texts[s][std::size_t(t.operator_set - 1)], rm, phi);
        const cplx f = cis_minus(theta) * cis_minus(phi);
        for (int i = 0; i < 3; ++i) {
          cplx v = 0;
          // The operator's magnetic matrix rm acts on the complex coefficient, not the matrix r
          // that moved the position.
          for (int j = 0; j < 3; ++j) v += float(rm(i + 1, j + 1)) * t.coefficient[j];
          t.components[p][i] = v * f;
        }
      }
    }

  if (env.envelope.value_or(false)) {
    node.envelope = true;
    // The envelope takes the first kept term's colour at half opacity unless one is given; with no
    // term kept there is no colour to read, hence the test.
    const Rgba first = node.terms.empty() ? Rgba{} : node.terms[0].colour;
    node.envelope_colour = env.envelope_colour.value_or(Rgba{first[0], first[1], first[2], 0.5f});
    node.edges = env.edges.value_or(false);
    node.edge_colour = env.edge_colour.value_or(Rgba{0, 0, 0, 1});
    node.edge_width = env.edge_width.value_or(2.0f);
  } else {
    node.envelope = false;
    node.envelope_colour = {0.4f, 0.4f, 0.0f, 0.5f};
    node.edges = false;
    node.edge_colour = {0.0f, 0.4f, 0.0f, 1.0f};
    node.edge_width = 1.0f;
  }
  // Build_Moment_Lists numbers its lists upwards from this base, so copies, envelope and edges
  // must be final before the block is reserved.
  node.display_list = gl_api().GenLists(node.list_block());
  Build_Moment_Lists(node);
  Compile_Moments_Master_List();
}

// Compiles the atom's lists under their existing numbers. List b places the arrows; the envelopes
// of the n copies follow as b+1 to b+n, or, with edges, alternate with their outlines up to b+2n.
// They are compiled before b because OpenGL does not allow one list to be opened inside another.
void Build_Moment_Lists(Scene_Magnetic_Atom& m) {
  Ensure_Scene_Box();
  auto& gl = gl_api();
  const std::size_t n = m.copies.size();
  const uint32_t b = m.display_list;
  // With edges, copy 1 has its envelope in b+1 and its outline in b+2, copy 2 in b+3 and b+4.
  auto envelope_list = [&](std::size_t i) { return uint32_t(m.edges ? b + 2 * i - 1 : b + i); };  // i from 1
  if (m.envelope) {
    for (std::size_t i = 1; i <= n; ++i) {
      gl.NewList(envelope_list(i), glc::COMPILE);
      gl.Materialfv(glc::FRONT_AND_BACK, glc::AMBIENT_AND_DIFFUSE, m.envelope_colour.data());
      gl.Begin(glc::TRIANGLE_FAN);
      gl.Vertex3f(0, 0, 0);
      envelope_vertices(m, i - 1);
      gl.End();
      gl.EndList();
    }
    if (m.edges)
      for (std::size_t i = 1; i <= n; ++i) {
        gl.NewList(uint32_t(b + 2 * i), glc::COMPILE);
        gl.LineWidth(m.edge_width);
        gl.Begin(glc::LINE_STRIP);
        gl.Color4fv(m.edge_colour.data());
        envelope_vertices(m, i - 1);
        gl.End();
        gl.EndList();
      }
  }
  gl.NewList(b, glc::COMPILE);
  const Scene_Box& box = *frame.box;
  std::vector<float> theta(m.terms.size());
  for (std::size_t i = 0; i < n; ++i)
    for (int32_t ti = box_cell(box.x_min) - 1; ti <= box_cell(box.x_max) + 1; ++ti)
      for (int32_t tj = box_cell(box.y_min) - 1; tj <= box_cell(box.y_max) + 1; ++tj)
        for (int32_t tk = box_cell(box.z_min) - 1; tk <= box_cell(box.z_max) + 1; ++tk) {
          const Vec3 t{float(ti), float(tj), float(tk)};
          const Vec3 p{m.copies[i][0] + t[0], m.copies[i][1] + t[1], m.copies[i][2] + t[2]};
          // The loops reach one cell beyond the box on each side, and this test alone decides
          // which positions are drawn.
          if (!Inside_Box(p)) continue;
          const Vec3 c = Frac_To_Cart(p);
          gl.PushMatrix();
          gl.Translatef(c[0], c[1], c[2]);
          // The phase that k adds in cell t: for k = (0.5, 0, 0) and t = (1, 0, 0) theta is −π,
          // which reverses the moment from one cell to the next.
          for (std::size_t k = 0; k < m.terms.size(); ++k) theta[k] = -two_pi * dot(k_of(m.terms[k]), t);
          // A grouped atom shows the sum of its terms as one arrow in the first term's colour, and
          // its envelope; otherwise each term has its own arrow and colour.
          if (m.group) {
            if (!m.terms.empty()) arrow(moment_of_copy(m, i, theta), m.terms[0].colour, m.scale);
            if (m.envelope) {
              gl.Materialfv(glc::FRONT_AND_BACK, glc::AMBIENT_AND_DIFFUSE, m.envelope_colour.data());
              if (m.edges) {
                gl.CallList(envelope_list(i + 1));
                // The edges' colour and width stay with them (the axes drawn later keep theirs).
                gl.PushAttrib(glc::LIGHTING_BIT | glc::CURRENT_BIT | glc::LINE_BIT);
                // With lighting on the material would set the colour, not Color4fv. PopAttrib
                // turns lighting back on.
                gl.Disable(glc::LIGHTING);
                gl.Color4fv(m.edge_colour.data());
                gl.CallList(uint32_t(b + 2 * (i + 1)));
                gl.PopAttrib();
              } else {
                gl.CallList(envelope_list(i + 1));
              }
            }
          } else {
            for (std::size_t k = 0; k < m.terms.size(); ++k)
              arrow(moment_of_copy(m, i, theta, int(k)), m.terms[k].colour, m.scale);
          }
          gl.PopMatrix();
        }
  gl.EndList();
}

void Rebuild_All_Moment_Lists() {
  for (Scene_Magnetic_Atom& m : scene.magnetic_atoms) Build_Moment_Lists(m);
}

void Draw_Moments() {
  if (scene.moments_master == 0) return;
  // Positions, arrows and envelopes all depend on the box or the cell, so the lists are compiled
  // again before the master is called.
  if (frame.box_changed || frame.cell_changed) Rebuild_All_Moment_Lists();
  gl_api().CallList(scene.moments_master);
}

}  // namespace kvs
