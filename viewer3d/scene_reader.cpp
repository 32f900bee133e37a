// The scene file reader: one line grammar for scene files (.kvs) and CFL files. A keyword
// counts wherever it stands in the line, in any letter case (it is searched for in an
// upper-case copy), and its values are read in free format from the line as it is, from the
// character right after the keyword; a word that holds another counts for both (MATOM holds
// ATOM, EDGECOL holds EDGE, SPHERICAL holds SPHER). A line is a comment only when its first
// character is "!" or "#". Runs of GENR, K, KVECT, MSYM and SKP lines are read as groups.
#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>
#include <utility>
#include <string>

#include "murvlib/murv_math_3d.h"           // get_cart_from_spher_sp
#include "murvlib/murv_scene_colours.h"
#include "murvlib/murv_string_utilities.h"  // u_case
#include "runtime/files.h"
#include "runtime/fstr.h"
#include "runtime/line_reader.h"
#include "runtime/list.h"
#include "runtime/state_registry.h"
#include "viewer3d/scene_file.h"
#include "viewer3d/scene_magnetic.h"
#include "viewer3d/scene_polyhedra.h"

namespace kvs {

Scene_Reader_State scene_reader;
const fio::Registered_State scene_reader_registration{"kv_studio_reader", fio::State_Scope::Program,
                                                       [] { scene_reader.reset(); }};

namespace {

constexpr std::size_t npos = std::string::npos;
constexpr std::size_t text_width = 80;  // symbol, generator and operator texts

// A line as read (blank padded to its 256 columns, as the reader sees it) and its
// upper-case copy, in which the words are found.
struct Line {
  std::string text, upper;
  int number = 0;  // in the file, from 1
  std::size_t find(std::string_view word) const { return upper.find(word); }
  bool has(std::string_view word) const { return find(word) != npos; }
  // The line from just after the word found at pos.
  std::string_view after(std::size_t pos, std::size_t word_length) const {
    if (pos == npos) return {};
    return std::string_view(text).substr(std::min(text.size(), pos + word_length));
  }
  // The values of the first occurrence of the word (the word must be present).
  std::string_view values(std::string_view word) const { return after(find(word), word.size()); }
  std::string field80(std::size_t from) const { return std::string(std::string_view(text).substr(from, text_width)); }
};

// The first line holding a number no scene can draw (NaN, an infinity, or beyond single
// precision: 1e40 reads as an infinity), and the line being read now. The value readers
// below mark it; nothing of the value is taken.
struct Undrawable {
  int line_now = 0;
  const std::string* text_now = nullptr;
  int line = 0;
  std::string text;
  void mark() {
    if (line != 0 || line_now == 0) return;
    line = line_now;
    text = text_now ? fio::trim(*text_now) : std::string();
  }
};
Undrawable undrawable;

template <class T>
bool drawable(const T& v) {
  if constexpr (std::is_floating_point_v<T>) return std::isfinite(v);
  else return true;
}

struct Skp_Entry {
  int32_t k_index = 0, operator_set = 0;
  std::array<float, 7> values{};  // R1, R2, R3, I1, I2, I3, phase
  Rgba colour{};
};

// The magnetic atom of the last MATOM line, until its SKP run ends.
struct Pending_Magnetic_Atom {
  fio::FStr<10> label;
  fio::FStr<2> species;
  Vec3 position{};
  bool read = false;  // the MATOM line's values were all read
  bool envelope = false, edges = false, radius_given = false;
  Rgba envelope_colour{};
  bool envelope_colour_given = false;
  Vec3 edge_colour{};
};

// The state of one read; nothing of it survives the read.
struct Reader {
  fio::LineReader in;
  std::optional<Line> held;  // a line put back by a run
  Quaternion* view = nullptr;

  bool hidden = false;
  float radius = 1.0f;
  float moment_scale = 1.0f;
  bool group = false, spherical = false, in_block = false;
  bool generators_allowed = true, msym_allowed = true;
  int nsym = 0, nk = 0, nset = 0, matom_lines = 0, nskp = 0;
  int lines_read = 0;
  int block_line = 0;     // where the magnetic block now open began
  bool any_line = false;  // a line that is neither blank nor a comment
  // The first line whose leading keyword's values could not be read, and its text.
  int bad_line = 0;
  std::string bad_text;
  Vec3 extent_min{2, 2, 2}, extent_max{-2, -2, -2};
  std::optional<murv::Crystal_Cell> cell;  // of the last CELL line read

  std::vector<std::string> symmetry = std::vector<std::string>(max_scene_symmetry);
  std::vector<std::vector<std::string>> msym =
      std::vector<std::vector<std::string>>(max_scene_symmetry, std::vector<std::string>(max_scene_msym_sets));
  std::array<Vec3, max_scene_k_vectors> k{};
  std::array<Skp_Entry, max_scene_skp_terms> skp{};
  Pending_Magnetic_Atom pending;

  bool next(Line& line);
  void put_back(Line line) { held = std::move(line); }
  // A line that begins with the keyword but whose values do not read: the first is reported
  // (the reader's own fallback still applies).
  void bad(const Line& line, std::string_view word) {
    if (bad_line != 0 || line.upper.find_first_not_of(' ') != line.find(word)) return;
    bad_line = line.number;
    bad_text = fio::trim(line.text);
  }
};

bool Reader::next(Line& line) {
  if (held) {
    line = std::move(*held);
    held.reset();
    undrawable.line_now = line.number;
    undrawable.text_now = &line.text;
    return true;
  }
  std::string rec;
  if (!in.next(rec)) return false;
  rec.resize(scene_line_width, ' ');  // what lies beyond the 256th character is not seen
  line.upper = murv::u_case(rec);
  line.text = std::move(rec);
  line.number = ++lines_read;
  undrawable.line_now = line.number;
  undrawable.text_now = &line.text;
  return true;
}

bool is_comment(const Line& line) { return line.text[0] == '!' || line.text[0] == '#'; }

// All the values, or none of them (a number that cannot be drawn counts as not read).
template <class... T>
bool read_values(std::string_view text, T&... values) {
  if (!fio::read_list(text, values...).ok()) return false;
  if ((drawable(values) && ...)) return true;
  undrawable.mark();
  return false;
}

// Reads up to N reals into v; the values before a failure are taken, the rest stay (and
// so do those that cannot be drawn).
template <std::size_t N>
void read_partial(std::string_view text, std::array<float, N>& v) {
  std::array<float, N> t = v;
  (void)fio::read_list(text, t);
  for (std::size_t i = 0; i < N; ++i)
    if (!std::isfinite(t[i])) {
      undrawable.mark();
      t[i] = v[i];
    }
  v = t;
}

// The colour after the word COLOR: a colour name of the scene files (any letter case;
// opaque), or up to four reals (red, green, blue, opacity), the values before a failure taken.
void read_colour(const Line& line, Rgba& colour) {
  const std::size_t at = line.find("COLOR") + 5;
  const std::size_t first = line.upper.find_first_not_of(' ', at);
  if (first != npos) {
    const std::size_t end = std::min(line.upper.find_first_of(" ,", first), line.upper.size());
    const std::string_view word = std::string_view(line.upper).substr(first, end - first);
    for (const murv::Scene_Colour& c : murv::Scene_Colours)
      if (word == c.name) {
        colour = {c.red, c.green, c.blue, 1.0f};
        return;
      }
  }
  read_partial(line.values("COLOR"), colour);
}

void read_view_words(Reader& r, const Line& line) {
  if (!r.view) return;
  if (line.has("VIEW")) {
    Vec3 v{};
    if (read_values(line.values("VIEW"), v[0], v[1], v[2]))
      if (auto q = view_direction_quaternion(v)) *r.view = *q;
  }
  if (line.has("ROTXYZ")) {
    float ax = 0, ay = 0, az = 0;
    if (read_values(line.values("ROTXYZ"), ax, ay, az)) *r.view = rotxyz_quaternion(ax, ay, az);
  }
  if (line.has("ROTAX")) {
    float angle = 0;
    Vec3 axis{};
    if (read_values(line.values("ROTAX"), angle, axis[0], axis[1], axis[2]))
      *r.view = Axis_Angle_Quaternion(angle, axis);
  }
  if (line.has("SPHER")) {
    float theta = 0, phi = 0;
    if (read_values(line.values("SPHER"), theta, phi))
      if (auto q = spher_quaternion(theta, phi)) *r.view = *q;
  }
}

// The first run of GENR lines: the generators of the space group.
void read_generator_run(Reader& r, const Line& first) {
  std::vector<std::string> gens{first.field80(first.find("GENR") + 4)};
  Line line;
  while (r.next(line)) {
    if (!line.has("GENR")) {
      r.put_back(std::move(line));
      break;
    }
    if (gens.size() < std::size_t(max_scene_generators)) gens.push_back(line.field80(line.find("GENR") + 4));
  }
  Set_Scene_Space_Group(" ", gens, int32_t(gens.size()));
  r.generators_allowed = false;
}

void read_box(Reader& r, const Line& line) {
  float b[6] = {};
  if (read_values(line.values("BOX"), b[0], b[1], b[2], b[3], b[4], b[5])) {
    Set_Scene_Box(b[0], b[1], b[2], b[3], b[4], b[5]);
  } else {
    r.bad(line, "BOX");
    Set_Default_Box();
  }
}

void read_cell(Reader& r, const Line& line) {
  Vec3 len{}, ang{};
  if (!read_values(line.values("CELL"), len[0], len[1], len[2], ang[0], ang[1], ang[2])) {
    r.bad(line, "CELL");
    Set_Scene_Cell({10, 10, 10}, {90, 90, 90});
    return;
  }
  murv::Crystal_Cell cell;
  murv::set_crystal_cell(len, ang, cell);
  if (murv::crys_error.failed)
    r.cell.reset();
  else
    r.cell = cell;
  murv::init_err_crys();
  Set_Scene_Cell(len, ang);
  if (frame.cell) {
    frame.cell->hidden = r.hidden;
    frame.cell->repeat_cells = line.has("MULTIPLE");
  }
}

std::optional<Rgba> line_colour(const Line& line) {
  if (!line.has("COLOR")) return std::nullopt;
  return scene_reader.current_colour;
}

void read_atom(Reader& r, const Line& line) {
  fio::FStr<10> label;
  fio::FStr<2> species;
  Vec3 x{};
  if (!read_values(line.values("ATOM"), label, species, x[0], x[1], x[2])) return r.bad(line, "ATOM");
  for (int i = 0; i < 3; ++i) {
    r.extent_min[i] = std::min(r.extent_min[i], x[i]);
    r.extent_max[i] = std::max(r.extent_max[i], x[i]);
  }
  if (!line.has("RADIUS")) r.radius = Element_Radius(species.view());
  Add_Scene_Atom(label.view(), species.view(), x, r.radius, r.hidden, line_colour(line));
}

// BOND (labels of 10 characters) and CONN (species of 2).
template <std::size_t W>
void read_bond_rule(Reader& r, const Line& line, std::string_view word) {
  fio::FStr<W> n1, n2;
  float dmin = 0, dmax = 0;
  if (!read_values(line.values(word), n1, n2, dmin, dmax)) return r.bad(line, word);
  if (!line.has("RADIUS")) r.radius = 1.0f;
  if constexpr (W == 10) {
    Add_Scene_Bond(n1.view(), n2.view(), dmin, dmax, r.radius, r.hidden, line_colour(line));
  } else {
    polyhedra.conn_max = std::max(polyhedra.conn_max, dmax);
    Add_Scene_Connection(n1.view(), n2.view(), dmin, dmax, r.radius, r.hidden, line_colour(line));
  }
}

void read_polyhedron(Reader& r, const Line& line) {
  fio::FStr<10> name;
  if (!read_values(line.values("POLY"), name)) return;
  std::array<float, 3> ec{};
  if (line.has("EDGECOL")) read_partial(line.values("EDGECOL"), ec);
  const Vec3 edge_colour{ec[0], ec[1], ec[2]};
  if (line.has("RADIUS"))
    Add_Scene_Polyhedron(name.view(), r.hidden, line_colour(line), line.has("EDGE"), edge_colour, r.radius);
  else
    Add_Scene_Polyhedron(name.view(), r.hidden, line_colour(line), line.has("EDGE"), edge_colour);
}

// One k-vector from the text after its K (or KVECT); counted even when unreadable.
void take_k_vector(Reader& r, std::string_view values) {
  if (r.nk >= max_scene_k_vectors) return;
  read_partial(values, r.k[std::size_t(r.nk++)]);
}

// A run of k-vector lines: after the first, a line continues it when it holds the word
// (KVECT), or for a run begun by "K " any letter K.
void read_k_run(Reader& r, const Line& first, std::string_view word) {
  const bool any_k = word == "K ";
  take_k_vector(r, first.after(first.find(word), any_k ? 1 : word.size()));
  Line line;
  while (r.next(line)) {
    const std::string_view w = any_k ? std::string_view("K") : word;
    if (!line.has(w)) {
      r.put_back(std::move(line));
      return;
    }
    take_k_vector(r, line.values(w));
  }
}

void read_symm(Reader& r, const Line& line) {
  if (r.nsym >= max_scene_symmetry) return;  // beyond the working arrays: the line and its MSYM lines are ignored
  ++r.nsym;
  r.nset = 0;
  // The text starts at its first character after the word: the writer puts one blank after
  // SYMM, so a text kept with its leading blanks would grow by one at every save.
  std::size_t from = line.find("SYMM") + 4;
  while (from < line.text.size() && line.text[from] == ' ') ++from;
  r.symmetry[std::size_t(r.nsym - 1)] = line.field80(from);
  r.msym_allowed = true;
}

// A run of MSYM lines: each text runs from the word MSYM itself.
void read_msym_run(Reader& r, const Line& first) {
  auto take = [&r](const Line& l) {
    if (r.nset >= max_scene_msym_sets) return;
    ++r.nset;
    r.msym[std::size_t(r.nsym - 1)][std::size_t(r.nset - 1)] = l.field80(l.find("MSYM"));
  };
  take(first);
  Line line;
  while (r.next(line)) {
    if (!line.has("MSYM")) {
      r.put_back(std::move(line));
      break;
    }
    take(line);
  }
  r.msym_allowed = false;
}

void read_matom(Reader& r, const Line& line) {
  if (++r.matom_lines == 1)
    Store_Magnetic_Tables(scene_reader.lattice_letter, std::span<const Vec3>(r.k).first(std::size_t(r.nk)),
                          r.symmetry, r.msym, r.nk, r.nsym, r.nset);
  Pending_Magnetic_Atom& p = r.pending;
  fio::FStr<10> label = p.label;
  fio::FStr<2> species = p.species;
  Vec3 x = p.position;
  if (read_values(line.values("MATOM"), label, species, x[0], x[1], x[2])) {
    p.label = label, p.species = species, p.position = x;
    p.read = true;
    r.nskp = 0;
  }
  if (!line.has("COLOR")) Element_Colour(scene_reader.current_colour, species.view());
  p.envelope = line.has("ENVELOP");
  p.edges = line.has("EDGE");
  p.radius_given = line.has("RADIUS");
  std::array<float, 3> ec{};
  if (line.has("EDGECOL")) read_partial(line.values("EDGECOL"), ec);
  p.edge_colour = {ec[0], ec[1], ec[2]};
  if (line.has("ENVELOPCOL")) {
    Rgba c{};
    if (read_values(line.values("ENVELOPCOL"), c[0], c[1], c[2], c[3])) {
      p.envelope_colour = c;
      p.envelope_colour_given = true;
    }
  }
}

void take_skp_entry(Reader& r, const Line& line) {
  if (r.nskp >= max_scene_skp_terms) return;
  Skp_Entry& e = r.skp[std::size_t(r.nskp++)];
  auto& v = e.values;
  (void)fio::read_list(line.values("SKP"), e.k_index, e.operator_set, v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
  for (float& x : v)
    if (!std::isfinite(x)) {
      undrawable.mark();
      x = 0.0f;
    }
  e.colour = scene_reader.current_colour;
  if (!r.spherical) return;
  const murv::Crystal_Cell* cell = r.cell ? &*r.cell : nullptr;
  const Vec3 re = spherical_to_edge_components(v[0], v[1], v[2], cell);
  const Vec3 im = spherical_to_edge_components(v[3], v[4], v[5], cell);
  for (int i = 0; i < 3; ++i) v[std::size_t(i)] = re[i], v[std::size_t(i + 3)] = im[i];
}

void store_magnetic_atom(Reader& r) {
  Pending_Magnetic_Atom& p = r.pending;
  std::vector<Moment_Term> terms(std::size_t(r.nskp));
  for (std::size_t i = 0; i < terms.size(); ++i) {
    const Skp_Entry& e = r.skp[i];
    Moment_Term& t = terms[i];
    t.k_index = e.k_index;
    t.operator_set = e.operator_set;
    for (int j = 0; j < 3; ++j) t.coefficient[std::size_t(j)] = {e.values[std::size_t(j)], e.values[std::size_t(j + 3)]};
    t.phase = e.values[6];
    t.colour = e.colour;
  }
  Envelope_Options env;
  env.envelope = p.envelope;
  env.edges = p.edges;
  if (p.envelope_colour_given) env.envelope_colour = p.envelope_colour;
  env.edge_colour = Rgba{p.edge_colour[0], p.edge_colour[1], p.edge_colour[2], 1.0f};
  if (p.radius_given) env.edge_width = r.radius;
  Add_Magnetic_Atom(p.label.view(), p.species.view(), p.position, terms, r.moment_scale, false, r.group, env);
  r.group = false;
  r.moment_scale = 1.0f;
  p.read = false;
  p.envelope_colour_given = false;
}

// A run of SKP lines, ended by storing the pending magnetic atom; COLOR lines inside it set
// the colour of the terms that follow.
void read_skp_run(Reader& r, const Line& first) {
  take_skp_entry(r, first);
  Line line;
  while (r.next(line)) {
    const bool colour = line.has("COLOR"), skp = line.has("SKP");
    if (!colour && !skp) {
      r.put_back(std::move(line));
      break;
    }
    if (colour) read_colour(line, scene_reader.current_colour);
    if (skp) take_skp_entry(r, line);
  }
  store_magnetic_atom(r);
}

// The words that only count inside the magnetic block.
void read_magnetic_words(Reader& r, const Line& line) {
  if (line.has("LATTICE")) {
    fio::FStr<1> letter;
    if (read_values(line.values("LATTICE"), letter)) scene_reader.lattice_letter = letter[0];
  }
  if (line.has("K ")) return read_k_run(r, line, "K ");
  if (line.has("KVECT")) return read_k_run(r, line, "KVECT");
  if (line.has("SYMM")) read_symm(r, line);
  if (line.has("MSYM") && r.msym_allowed && r.nsym >= 1) return read_msym_run(r, line);
  if (line.has("MATOM")) read_matom(r, line);
  if (line.has("SKP") && r.pending.read) read_skp_run(r, line);
}

void read_line(Reader& r, const Line& line) {
  if (line.has("MOLECULE")) frame.molecule_mode = true;
  if (line.has("ARROW_DISP")) shapes.arrow_offset = 0.0f;
  if (line.has("SPHERICAL")) r.spherical = true;
  if (line.has("GROUP")) r.group = true;
  r.hidden = line.has("NODISPLAY");

  if (line.has("COLOR")) read_colour(line, scene_reader.current_colour);
  if (line.has("RADIUS")) {
    std::array<float, 1> v{r.radius};
    read_partial(line.values("RADIUS"), v);
    r.radius = v[0];
  }
  if (r.in_block && line.has("SCALE")) {
    std::array<float, 1> v{r.moment_scale};
    read_partial(line.values("SCALE"), v);
    r.moment_scale = v[0];
  }
  read_view_words(r, line);
  if (line.has("SPACEG"))
    Set_Scene_Space_Group(line.field80(line.find("SPACEG") + 6));
  else if (line.has("SPGR"))
    Set_Scene_Space_Group(line.field80(line.find("SPGR") + 4));
  if (r.generators_allowed && line.has("GENR")) return read_generator_run(r, line);

  if (line.has("}") || line.has("END_MAG_STRUCTURE")) {
    r.in_block = false;
    r.nsym = r.nk = r.nset = 0;
  } else if (line.has("{") || line.has("MAG_STRUCTURE")) {
    if (!r.in_block) r.block_line = line.number;
    r.in_block = true;
  }
  if (line.has("BKG")) read_partial(line.values("BKG"), frame.background);
  if (line.has("BOX")) read_box(r, line);
  if (line.has("CELL")) read_cell(r, line);
  if (!r.in_block && line.has("ATOM")) read_atom(r, line);
  if (line.has("BOND")) read_bond_rule<10>(r, line, "BOND");
  if (line.has("POLY")) read_polyhedron(r, line);
  if (line.has("CONN")) read_bond_rule<2>(r, line, "CONN");
  if (r.in_block) read_magnetic_words(r, line);
}

}  // namespace

Vec3 spherical_to_edge_components(float r, float phi, float theta, const murv::Crystal_Cell* cell) {
  murv::Vec3f c{};
  murv::get_cart_from_spher_sp(r, theta, phi, c, "D");
  if (!cell) return {c[0], c[1], c[2]};
  Vec3 out{};
  for (int i = 0; i < 3; ++i) {
    float f = 0;
    for (int j = 0; j < 3; ++j) f += cell->Orth_Cr_cel(i + 1, j + 1) * c[std::size_t(j)];
    out[std::size_t(i)] = cell->cell_len[std::size_t(i)] * f;
  }
  return out;
}

void Store_Magnetic_Tables(char lattice, std::span<const Vec3> k_vectors, std::span<const std::string> symmetry,
                           std::span<const std::vector<std::string>> msym, int nk, int nsym, int nset) {
  Free_Magnetic_Tables();
  const std::size_t k = std::min(std::size_t(std::max(nk, 0)), k_vectors.size());
  const std::size_t ns = std::size_t(std::max(nsym, 0)), nm = std::size_t(std::max(nset, 0));
  scene.magnetic_lattice = std::string(1, lattice);
  scene.k_vectors.emplace(k_vectors.begin(), k_vectors.begin() + std::ptrdiff_t(k));
  scene.symmetry_texts.assign(ns, std::string(text_width, ' '));
  scene.magnetic_texts.assign(ns, std::vector<std::string>(nm, std::string(text_width, ' ')));
  for (std::size_t i = 0; i < ns; ++i) {
    if (i < symmetry.size()) scene.symmetry_texts[i] = pad(symmetry[i], text_width);
    for (std::size_t j = 0; j < nm; ++j)
      if (i < msym.size() && j < msym[i].size()) scene.magnetic_texts[i][j] = pad(msym[i][j], text_width);
  }
}

void Free_Magnetic_Tables() {
  scene.magnetic_lattice.reset();
  scene.k_vectors.reset();
  scene.symmetry_texts.clear();
  scene.magnetic_texts.clear();
}

namespace {

// The number of the first line holding a byte no text file holds (a NUL or another control
// character but tab, form feed, carriage return and line feed); 0 for a text file.
int binary_line(const std::string& content) {
  int line = 1;
  for (const char ch : content) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\n') ++line;
    else if (c < 32 && c != '\t' && c != '\r' && c != '\f') return line;
  }
  return 0;
}

}  // namespace

std::string Read_Scene_File(std::string_view name, Quaternion* view) {
  shapes.arrow_offset = -0.5f;
  polyhedra.conn_max = 1.9f;
  frame.molecule_mode = false;
  Set_Scene_Space_Group("P 1");

  Reader r;
  std::string path(name);
  while (!path.empty() && path.back() == ' ') path.pop_back();
  // A file that is no text (a picture, a binary map) is refused before the scene is cleared.
  std::string content;
  if (const fio::Status st = fio::read_file(path, content); !st.ok())
    return st.message;
  if (const int line = binary_line(content); line != 0)
    return "The file " + path + " is not a scene file: line " + std::to_string(line) + " holds binary data";
  if (!r.in.open(path)) return "The scene file " + path + " cannot be read (" + r.in.failure() + ")";
  Set_Default_Box();
  Clear_Scene_Atoms();
  Clear_Scene_Bonds();
  Clear_Magnetic_Atoms();
  Clear_Scene_Polyhedra();
  Free_Magnetic_Tables();
  if (view) *view = identity_quaternion;
  r.view = view;

  undrawable = Undrawable{};
  Line line;
  while (r.next(line))
    if (!is_comment(line)) {
      r.any_line = r.any_line || line.text.find_first_not_of(' ') != npos;
      read_line(r, line);
    }
  const Undrawable found = std::exchange(undrawable, Undrawable{});

  if (frame.molecule_mode)
    Set_Scene_Box(r.extent_min[0], r.extent_max[0], r.extent_min[1], r.extent_max[1], r.extent_min[2],
                  r.extent_max[2]);
  // The arrow offset of this file (ARROW_DISP) reaches an arrow list made by an earlier read.
  if (shapes.moment_arrow_list != 0) Build_Moment_Arrow_List();
  if (!r.any_line) return "The scene file " + path + " is empty: it holds nothing to draw";
  // The suite's writers close every magnetic block: a file that ends inside one was cut short.
  if (r.in_block)
    return path + ", line " + std::to_string(r.block_line) +
           ": the scene file ends early, inside the magnetic block that begins here";
  if (found.line != 0 && (r.bad_line == 0 || found.line <= r.bad_line))
    return path + ", line " + std::to_string(found.line) +
           ": a value that cannot be drawn (NaN, Inf or beyond 3.4E+38): " + found.text;
  if (r.bad_line != 0)
    return "Error in the scene file " + path + ", line " + std::to_string(r.bad_line) + ": " + r.bad_text;
  return {};
}

}  // namespace kvs
