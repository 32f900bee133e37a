// Incremental 3-D convex hull drawn through the GL table (see convex_hull.h).
#include "viewer3d/convex_hull.h"

#include <cmath>
#include <deque>
#include <utility>
#include <vector>

#include "kit/gl/gl_api.h"
#include "murvlib/murv_math_3d.h"
#include "viewer3d/scene_lists.h"

namespace kvs {

namespace {

// The records of the current hull; removed records stay allocated until the reset.
struct Hull_Pool {
  // A deque keeps its elements in place when it grows at the end, so the raw pointers held by the
  // lists, edges and faces stay valid while records are added.
  std::deque<Hull_Vertex> vertices;
  std::deque<Hull_Edge> edges;
  std::deque<Hull_Face> faces;
} pool;

// Text longer than 120 characters is cut as well as shorter text filled up.
std::string padded(std::string s) {
  s.resize(120, ' ');
  return s;
}

// A later call replaces the text of an earlier one. The text counts only while the flag is set,
// since chull3D clears the flag alone.
void set_error(const char* text) {
  hull_state().error = true;
  hull_state().error_text = padded(text);
}

// Append at the tail (just before the head); the record becomes the head of an empty list.
template <class T>
void Hull_List_Append(T*& head, T* r) {
  if (!head) {
    head = r;
    r->prev = r->next = r;
    return;
  }
  r->prev = head->prev;
  r->next = head;
  head->prev->next = r;
  head->prev = r;
}

// Unlinks without freeing. When the head goes, its successor becomes the head, so a loop that ends
// at the head still ends.
template <class T>
void Hull_List_Remove(T*& head, T* r) {
  if (r->next == r) {
    head = nullptr;
  } else {
    r->prev->next = r->next;
    r->next->prev = r->prev;
    if (head == r) head = r->next;
  }
  r->prev = r->next = nullptr;
}

template <class T>
void Hull_Swap(T& a, T& b) {
  T t = a;
  a = b;
  b = t;
}

Hull_Vertex* Hull_New_Vertex() {
  Hull_Vertex* v = &pool.vertices.emplace_back();
  Hull_List_Append(hull_state().vertices, v);
  return v;
}
Hull_Edge* Hull_New_Edge() {
  Hull_Edge* e = &pool.edges.emplace_back();
  Hull_List_Append(hull_state().edges, e);
  return e;
}
Hull_Face* Hull_New_Face() {
  Hull_Face* f = &pool.faces.emplace_back();
  Hull_List_Append(hull_state().faces, f);
  return f;
}

// Clears the back pointers in the face's edges first, so that no edge in the list refers to an
// unlinked face. An edge slot may already be null if hull_remove_edge came before.
void Hull_Remove_Face(Hull_Face* f) {
  for (Hull_Edge* e : f->edges)
    if (e)
      for (auto& a : e->adjacent)
        if (a == f) a = nullptr;
  Hull_List_Remove(hull_state().faces, f);
}

void hull_remove_edge(Hull_Edge* e) {
  for (Hull_Face* f : e->adjacent)
    if (f)
      for (auto& s : f->edges)
        if (s == e) s = nullptr;
  Hull_List_Remove(hull_state().edges, e);
}

// With fold, the new face is the back of an existing one and shares its three edge records instead
// of making more. The ends are rewritten for the new order: after the seed call (c, b, a, f), the
// record that joined a and b joins a and c, but the three together still cover the same three
// sides.
Hull_Face* Hull_Triangle_Face(Hull_Vertex* a, Hull_Vertex* b, Hull_Vertex* c, Hull_Face* fold) {
  Hull_Edge *e0, *e1, *e2;
  if (fold) {
    e0 = fold->edges[2];
    e1 = fold->edges[1];
    e2 = fold->edges[0];
  } else {
    e0 = Hull_New_Edge();
    e1 = Hull_New_Edge();
    e2 = Hull_New_Edge();
  }
  e0->ends = {a, b};
  e1->ends = {b, c};
  e2->ends = {c, a};
  Hull_Face* f = Hull_New_Face();
  f->edges = {e0, e1, e2};
  f->vertices = {a, b, c};
  for (Hull_Edge* e : f->edges) {
    if (fold) e->adjacent[1] = fold;
    e->adjacent[0] = f;
  }
  return f;
}

// The new face takes over the visible face's side of e, so it must run along e in the same
// direction for its normal to point outward. For a visible face (7, 4, 9) and ends {9, 7}, i is 2,
// the next corner wraps to 7, and the new face is (9, 7, p). The edge swap keeps the edges in the
// order of the corners.
void Hull_Orient_Cone_Face(Hull_Face* f, const Hull_Edge* e, Hull_Vertex* p) {
  const Hull_Face* fv = (e->adjacent[0] && e->adjacent[0]->visible) ? e->adjacent[0] : e->adjacent[1];
  int i = 0;
  while (i < 2 && fv->vertices[i] != e->ends[0]) ++i;
  if (fv->vertices[(i + 1) % 3] == e->ends[1]) {
    f->vertices[0] = e->ends[0];
    f->vertices[1] = e->ends[1];
    Hull_Swap(f->edges[1], f->edges[2]);
  } else {
    f->vertices[0] = e->ends[1];
    f->vertices[1] = e->ends[0];
  }
  f->vertices[2] = p;
}

// Two horizon edges that meet at a vertex share one side edge, found through cone_edge. The first
// face built on it fills adjacent[0], the second adjacent[1]. Hull_Purge must clear cone_edge
// before another point is added, or the new cone would pick up sides leading to the old point.
Hull_Face* Hull_Cone_Face(Hull_Edge* e, Hull_Vertex* p) {
  std::array<Hull_Edge*, 2> side{};
  for (int i = 0; i < 2; ++i) {
    Hull_Vertex* end = e->ends[i];
    if (!end->cone_edge) {
      Hull_Edge* s = Hull_New_Edge();
      s->ends = {end, p};
      end->cone_edge = s;
    }
    side[i] = end->cone_edge;
  }
  Hull_Face* f = Hull_New_Face();
  f->edges = {e, side[0], side[1]};
  Hull_Orient_Cone_Face(f, e, p);
  for (Hull_Edge* s : side) {
    if (!s->adjacent[0])
      s->adjacent[0] = f;
    else
      s->adjacent[1] = f;
  }
  return f;
}

murv::Vec3f pos(const Hull_Vertex* v) { return murv::Vec3f{v->x, v->y, v->z}; }

// (second − first) × (third − second) of a face, not normalised.
murv::Vec3f face_normal(const Hull_Face* f) {
  const murv::Vec3f a = pos(f->vertices[0]), b = pos(f->vertices[1]), c = pos(f->vertices[2]);
  const murv::Vec3f u{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, w{c[0] - b[0], c[1] - b[1], c[2] - b[2]};
  return murv::cross_product_sp(u, w);
}

template <class T, class F>
void for_each_in(T* head, F&& fn) {
  if (!head) return;
  T* r = head;
  do {
    // Read before the call, so that fn may unlink r itself.
    T* next = r->next;
    fn(r);
    r = next;
  } while (r != head && r != nullptr);
}

// The same over a copy of the list, for loops that remove records as they go.
template <class T, class F>
void for_each_removing(T* head, F&& fn) {
  std::vector<T*> all;
  for_each_in(head, [&](T* r) { all.push_back(r); });
  for (T* r : all) fn(r);
}

template <class T>
int32_t count_list(T* head) {
  int32_t n = 0;
  for_each_in(head, [&](T*) { ++n; });
  return n;
}

}  // namespace

Hull_State& hull_state() {
  static Hull_State s{nullptr, nullptr, nullptr, false, padded("No error in chull3D")};
  return s;
}

// With these strides, element (2, 4) is data[2 * 1 + 4 * 3] = data[14], the z of the fifth point.
Hull_Points hull_points(std::span<const Vec3> p) {
  return {p.empty() ? nullptr : p[0].data(), 3, static_cast<int32_t>(p.size()), 1, 3};
}

// The pool goes last because unlinking still reads the records. Pointers to earlier records are
// invalid afterwards; the error flag and text are left alone.
void Hull_Reset() {
  Hull_State& s = hull_state();
  while (s.edges) {
    s.edges->deleted = true;
    hull_remove_edge(s.edges);
  }
  while (s.faces) Hull_Remove_Face(s.faces);
  while (s.vertices) Hull_List_Remove(s.vertices, s.vertices);
  pool = Hull_Pool{};
}

// Appends to whatever the list holds and reads rows 0 to 2, so the caller resets first and makes
// sure there are three rows.
void Hull_Read_Points(const Hull_Points& points) {
  for (int32_t i = 0; i < points.n; ++i) {
    Hull_Vertex* v = Hull_New_Vertex();
    v->x = points.at(0, i);
    v->y = points.at(1, i);
    v->z = points.at(2, i);
    v->number = i + 1;
  }
}

// Six times the signed volume of the tetrahedron of f and p, negative when p lies on the outer
// side. For the face (0,0,0), (1,0,0), (0,1,0), whose normal points to +z, p = (0,0,1) gives -1
// and p = (0,0,-1) gives +1.
float Hull_Signed_Volume(const Hull_Face* f, const Hull_Vertex* p) {
  const float ax = f->vertices[0]->x - p->x, ay = f->vertices[0]->y - p->y, az = f->vertices[0]->z - p->z;
  const float bx = f->vertices[1]->x - p->x, by = f->vertices[1]->y - p->y, bz = f->vertices[1]->z - p->z;
  const float cx = f->vertices[2]->x - p->x, cy = f->vertices[2]->y - p->y, cz = f->vertices[2]->z - p->z;
  return ax * (by * cz - bz * cy) + ay * (bz * cx - bx * cz) + az * (bx * cy - by * cx);
}

// Tests each component of the cross product against an absolute limit, so the outcome depends on
// the scale of the coordinates as well as on the angle.
bool Hull_Collinear(const Hull_Vertex* a, const Hull_Vertex* b, const Hull_Vertex* c) {
  const float dx = b->x - a->x, dy = b->y - a->y, dz = b->z - a->z;
  const float ex = c->x - a->x, ey = c->y - a->y, ez = c->z - a->z;
  return std::abs(dy * ez - dz * ey) < 1e-4f && std::abs(dz * ex - dx * ez) < 1e-4f &&
         std::abs(dx * ey - dy * ex) < 1e-4f;
}

// Needs a non-empty list. Tries triples of neighbours in list order, then looks for a fourth point
// off their plane.
bool Hull_Seed_Faces() {
  Hull_State& s = hull_state();
  Hull_Vertex* a = s.vertices;
  while (Hull_Collinear(a, a->next, a->next->next)) {
    a = a->next;
    if (a == s.vertices) {
      set_error("All points are colinear.");
      return false;
    }
  }
  Hull_Vertex* b = a->next;
  Hull_Vertex* c = b->next;
  a->processed = b->processed = c->processed = true;
  Hull_Face* f = Hull_Triangle_Face(a, b, c, nullptr);
  Hull_Triangle_Face(c, b, a, f);
  Hull_Vertex* d = c->next;
  // Written as a negated comparison so that a NaN volume also counts as unsuitable and the search
  // moves on.
  while (!(std::abs(Hull_Signed_Volume(f, d)) > 1e-5f)) {
    d = d->next;
    if (d == a) {
      set_error("The Hull is coplanar.");
      return false;
    }
  }
  // Hull_Construct starts at the head, so the off-plane point is added first. A point in the plane
  // of the flat seed would see neither of its faces and be dropped.
  s.vertices = d;
  return true;
}

// Only marks and builds: visible faces and deleted edges stay linked until Hull_Purge, which must
// run before the next point.
void Hull_Add_Point(Hull_Vertex* p) {
  Hull_State& s = hull_state();
  bool any = false;
  for_each_in(s.faces, [&](Hull_Face* f) {
    // Strictly negative, so a point in a face's plane does not see that face. A duplicate of a
    // corner gives 0 for the faces at that corner.
    if (Hull_Signed_Volume(f, p) < 0) {
      f->visible = true;
      any = true;
    }
  });
  if (!any) {
    p->on_hull = false;
    return;
  }
  // The walk reaches the edges appended on the way (they lie before the head); they have
  // one face, not visible, and never qualify.
  for_each_in(s.edges, [&](Hull_Edge* e) {
    // An edge between two visible faces ends up inside the new hull. One with a single visible
    // face is on the horizon and gets a cone face.
    const bool v0 = e->adjacent[0] && e->adjacent[0]->visible;
    const bool v1 = e->adjacent[1] && e->adjacent[1]->visible;
    if (v0 && v1)
      e->deleted = true;
    else if (v0 || v1)
      e->new_face = Hull_Cone_Face(e, p);
  });
}

// The order matters: horizon edges swap their visible face for the new one while the visible marks
// can still be read, and only then are edges, faces and vertices unlinked.
void Hull_Purge(Hull_Vertex*& next) {
  Hull_State& s = hull_state();
  for_each_in(s.edges, [&](Hull_Edge* e) {
    if (e->new_face) {
      const int slot = (e->adjacent[0] && e->adjacent[0]->visible) ? 0 : 1;
      e->adjacent[slot] = e->new_face;
      e->new_face = nullptr;
    }
  });
  for_each_removing(s.edges, [&](Hull_Edge* e) {
    if (e->deleted) hull_remove_edge(e);
  });
  for_each_removing(s.faces, [&](Hull_Face* f) {
    if (f->visible) Hull_Remove_Face(f);
  });
  // Surviving edges decide which vertices are still on the hull; the flags were cleared at the end
  // of the previous purge.
  for_each_in(s.edges, [&](Hull_Edge* e) { e->ends[0]->on_hull = e->ends[1]->on_hull = true; });
  for_each_removing(s.vertices, [&](Hull_Vertex* v) {
    if (v->processed && !v->on_hull) {
      // The caller's saved position moves on first, because removal nulls the links of v.
      if (v == next) next = next->next;
      Hull_List_Remove(s.vertices, v);
    }
  });
  for_each_in(s.vertices, [&](Hull_Vertex* v) {
    v->cone_edge = nullptr;
    v->on_hull = false;
  });
}

void Hull_Construct() {
  Hull_State& s = hull_state();
  Hull_Vertex* current = s.vertices;
  do {
    // Saved before the purge, which may unlink current; the purge adjusts it if that vertex goes
    // too.
    Hull_Vertex* next = current->next;
    if (!current->processed) {
      current->processed = true;
      Hull_Add_Point(current);
      Hull_Purge(next);
    }
    current = next;
  } while (current != s.vertices);
}

void chull3D(const Hull_Points& points, const Rgba& colour, bool draw_edges, const Vec3& edge_colour,
             float edge_width) {
  Hull_Reset();
  Hull_State& s = hull_state();
  if (points.rows == 3)
    s.error = false;
  else
    set_error(" Points not of dimension 3");
  if (points.n < 4) set_error(" At least 4 points are required for 3D convex Hull");
  // Points are read even when there are too few: n = 2 leaves two vertices, no edges or faces, and
  // the error set.
  if (points.n > 0 && points.rows >= 3) Hull_Read_Points(points);
  if (s.error) return;
  if (!Hull_Seed_Faces()) return;
  Hull_Construct();

  auto& gl = kit::gl::gl_api();
  using namespace kit::gl::glc;
  for_each_in(s.faces, [&](Hull_Face* f) {
    const murv::Vec3f n = face_normal(f);
    gl.Materialfv(FRONT_AND_BACK, AMBIENT_AND_DIFFUSE, colour.data());
    gl.Begin(TRIANGLES);
    gl.Normal3f(n[0], n[1], n[2]);
    for (const Hull_Vertex* v : f->vertices) gl.Vertex3f(v->x, v->y, v->z);
    gl.End();
  });
  if (!draw_edges) return;
  // The edges' colour and width are theirs: what is drawn after the hull keeps its own.
  gl.PushAttrib(LIGHTING_BIT | CURRENT_BIT | LINE_BIT);
  // With lighting on, the material rather than Color3f would set the line colour.
  gl.Disable(LIGHTING);
  gl.LineWidth(edge_width);
  gl.Color3f(edge_colour[0], edge_colour[1], edge_colour[2]);
  for_each_in(s.edges, [&](Hull_Edge* e) {
    // Leaves only this edge's callback, so PopAttrib is still reached.
    if (!e->adjacent[0] || !e->adjacent[1]) return;
    const murv::Vec3f n0 = face_normal(e->adjacent[0]), n1 = face_normal(e->adjacent[1]);
    // A face of zero area has no direction: its edges are not drawn (explicitly, rather
    // than through comparisons with the NaN a division by zero would give).
    if (Vector_Norm({n0[0], n0[1], n0[2]}) == 0 || Vector_Norm({n1[0], n1[1], n1[2]}) == 0) return;
    const Vec3 u0 = Normalise_Vector({n0[0], n0[1], n0[2]}), u1 = Normalise_Vector({n1[0], n1[1], n1[2]});
    bool differ = false;
    // Unit normals make the limit independent of face size. Normals (0,0,1) and one tilted by 1
    // degree about an axis differ by about 0.017, so the edge is drawn; at 0.5 degrees it is 0.009
    // and the edge is left out.
    for (int i = 0; i < 3; ++i) differ = differ || std::abs(u0[i] - u1[i]) > 0.01f;
    if (!differ) return;
    gl.Begin(LINES);
    gl.Vertex3f(e->ends[0]->x, e->ends[0]->y, e->ends[0]->z);
    gl.Vertex3f(e->ends[1]->x, e->ends[1]->y, e->ends[1]->z);
    gl.End();
  });
  gl.PopAttrib();
}

// Interior points have been unlinked by then, so a finished tetrahedron counts 4 vertices, 6 edges
// and 4 faces however many points lay inside it.
int32_t hull_count_vertices() { return count_list(hull_state().vertices); }
int32_t hull_count_edges() { return count_list(hull_state().edges); }
int32_t hull_count_faces() { return count_list(hull_state().faces); }

}  // namespace kvs
