// The convex hull of a small set of points, built incrementally (a double-sided seed
// triangle, then each point joined to the horizon of the faces it sees) and drawn at once
// through the GL table: one lit triangle per face and, on request, the hull's edges as
// unlit lines, leaving out the edges that only split a flat face. Single precision.
// The records of the last hull stay in module state until the next call; one hull at a
// time (GUI thread only).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "viewer3d/scene_frame.h"

namespace kvs {

struct Hull_Edge;
struct Hull_Face;

struct Hull_Vertex {
  float x = 0, y = 0, z = 0;
  int32_t number = 0;  // 1-based column in the input
  bool on_hull = false;
  bool processed = false;
  Hull_Edge* cone_edge = nullptr;
  Hull_Vertex *prev = nullptr, *next = nullptr;
};

struct Hull_Edge {
  std::array<Hull_Face*, 2> adjacent{};
  std::array<Hull_Vertex*, 2> ends{};
  Hull_Face* new_face = nullptr;
  bool deleted = false;
  Hull_Edge *prev = nullptr, *next = nullptr;
};

struct Hull_Face {
  std::array<Hull_Edge*, 3> edges{};
  std::array<Hull_Vertex*, 3> vertices{};  // counter-clockwise seen from outside
  bool visible = false;
  Hull_Face *prev = nullptr, *next = nullptr;
};

// The points: a rows × n array of reals with any strides (element (r, i) at
// data[r * row_stride + i * col_stride]); column i is point i.
struct Hull_Points {
  const float* data = nullptr;
  int32_t rows = 3;
  int32_t n = 0;
  std::ptrdiff_t row_stride = 1, col_stride = 3;
  float at(int32_t r, int32_t i) const { return data[r * row_stride + i * col_stride]; }
};
// Points stored as consecutive x, y, z triples.
Hull_Points hull_points(std::span<const Vec3> p);

// The module state: the heads of the three lists, the error flag and its text.
struct Hull_State {
  Hull_Vertex* vertices = nullptr;
  Hull_Edge* edges = nullptr;
  Hull_Face* faces = nullptr;
  bool error = false;
  std::string error_text;  // 120 characters, blank padded
};
Hull_State& hull_state();
inline bool& Hull_Error() { return hull_state().error; }
inline const std::string& Hull_Error_Text() { return hull_state().error_text; }

void chull3D(const Hull_Points& points, const Rgba& colour, bool draw_edges, const Vec3& edge_colour,
             float edge_width);

// The steps of chull3D, usable one by one.
void Hull_Reset();
void Hull_Read_Points(const Hull_Points& points);
bool Hull_Seed_Faces();  // false (and the error set) for collinear or coplanar points
void Hull_Construct();
void Hull_Add_Point(Hull_Vertex* p);
void Hull_Purge(Hull_Vertex*& next);

float Hull_Signed_Volume(const Hull_Face* f, const Hull_Vertex* p);
bool Hull_Collinear(const Hull_Vertex* a, const Hull_Vertex* b, const Hull_Vertex* c);

// Records in list order (for tests and callers that inspect the last hull).
int32_t hull_count_vertices();
int32_t hull_count_edges();
int32_t hull_count_faces();

}  // namespace kvs
