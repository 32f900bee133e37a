// The scene file writer: the scene saved as the keyword lines the reader takes back, in
// fixed-width fields. Fields are written side by side; a field whose first column is not
// blank after one whose last column is not (a 10-character label, a coordinate of -10 or
// below, a number that fills its width) gets one blank before it, so that two fields never
// join into one word and the line reads back.
#include <filesystem>
#include <string>

#include "murvlib/murv_messages.h"  // Show_Error_Box
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/loaded_files.h"
#include "runtime/state_registry.h"
#include "viewer3d/scene_file.h"
#include "viewer3d/scene_polyhedra.h"

namespace kvs {

Scene_Writer_State scene_writer;
const fio::Registered_State scene_writer_registration{"kv_studio_writer", fio::State_Scope::Program,
                                                       [] { scene_writer.reset(); }};

namespace {

constexpr std::size_t text_width = 80;

class Fields {
 public:
  explicit Fields(std::string_view first) : s_(first) {}
  Fields& text(std::string_view field) {
    if (!s_.empty() && !field.empty() && s_.back() != ' ' && field.front() != ' ') s_ += ' ';
    s_ += field;
    return *this;
  }
  Fields& text(std::string_view field, std::size_t width) { return text(pad(field, width)); }
  // Each value in its own field of the edit descriptor (such as "(f9.5)").
  template <class T>
  Fields& numbers(std::string_view descriptor, std::span<const T> values) {
    for (const T& v : values) text(fio::line(descriptor, v));
    return *this;
  }
  Fields& numbers(std::string_view descriptor, std::initializer_list<float> values) {
    return numbers(descriptor, std::span<const float>(values.begin(), values.size()));
  }
  Fields& numbers(std::string_view descriptor, const Rgba& values) {
    return numbers(descriptor, std::span<const float>(values));
  }
  Fields& numbers(std::string_view descriptor, const Vec3& values) {
    return numbers(descriptor, std::span<const float>(values));
  }
  Fields& tail(bool hidden) { return text(hidden ? " NODISPLAY" : std::string(10, ' ')); }
  void write(std::ostream& out) const { out << s_ << '\n'; }

 private:
  std::string s_;
};

void write_cell_line(std::ostream& out) {
  const Scene_Cell& c = *frame.cell;
  Fields("CELL ")
      .numbers("(f10.4)", {c.a, c.b, c.c, c.alpha, c.beta, c.gamma})
      .text(" COLOR")
      .numbers("(f7.3)", c.colour)
      .text(c.repeat_cells ? " MULTIPLE" : std::string(9, ' '))
      .tail(c.hidden)
      .write(out);
}

void write_space_group(std::ostream& out) {
  const murv::Space_Group& g = frame.space_group;
  if (g.hm_symbol == "unknown") {
    for (int32_t i = 0; i < g.multiplicity && i < int32_t(g.op_symbols.size()); ++i)
      out << "GENR " << g.op_symbols[std::size_t(i)].trimmed() << '\n';
  } else {
    out << "SPACEG " << g.hm_symbol.view() << '\n';
  }
}

std::string trimmed(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

}  // namespace

void Write_Scene_Atoms(std::ostream& out) {
  for (const Scene_Atom& a : scene.atoms) {
    Fields f("ATOM ");
    f.text(a.label, 10).text(a.species, 2).numbers("(f9.5)", a.position);
    if (!a.colour_from_table) f.text(" COLOR").numbers("(f6.3)", a.colour);
    f.text(" RADIUS").numbers("(f6.3)", {a.radius}).tail(a.hidden).write(out);
  }
}

void Write_Scene_Bonds(std::ostream& out) {
  for (const Scene_Bond& b : scene.bonds) {
    Fields f(b.by_species ? "CONN " : "BOND ");
    f.text(b.name1, 10).text(b.name2, 10);
    if (b.colour_given) {
      // The rule's colour is that of its first group; a rule that matched nothing keeps its own.
      const Rgba& c = b.groups.empty() ? b.colour : b.groups.front().colour1;
      f.numbers("(f7.3)", {b.dmin, b.dmax}).text(" RADIUS").numbers("(f7.3)", {b.radius});
      f.text(" COLOR").numbers("(f6.3)", c);
    } else {
      f.numbers("(f6.3)", {b.dmin, b.dmax}).text(" RADIUS").numbers("(f6.3)", {b.radius});
    }
    f.tail(b.hidden).write(out);
  }
}

void Write_Scene_Magnetic_Block(std::ostream& out) {
  out << "{\n";
  if (scene.magnetic_lattice) out << "LATTICE " << *scene.magnetic_lattice << '\n';
  if (scene.k_vectors)
    for (const Vec3& k : *scene.k_vectors) Fields("K ").numbers("(f8.4)", k).write(out);
  for (std::size_t i = 0; i < scene.symmetry_texts.size() && i < scene.magnetic_texts.size(); ++i) {
    out << "SYMM " << pad(scene.symmetry_texts[i], text_width) << '\n';
    for (const std::string& m : scene.magnetic_texts[i]) out << pad(m, text_width) << '\n';
  }
  for (const Scene_Magnetic_Atom& m : scene.magnetic_atoms) {
    Fields f("MATOM ");
    f.text(m.label, 10).text(m.species, 2).numbers("(f9.5)", m.position);
    f.text(" SCALE ").numbers("(f5.2)", {m.scale}).text(m.group ? " GROUP" : std::string(6, ' '));
    if (m.envelope) {
      f.text(" ENVELOP ENVELOPCOL ").numbers("(f5.2)", m.envelope_colour);
      if (m.edges)
        f.text(" EDGE EDGECOL ").numbers("(f5.2)", m.edge_colour).text(" RADIUS ").numbers("(f5.2)", {m.edge_width});
    }
    f.tail(m.hidden).write(out);
    for (const Moment_Term& t : m.terms) {
      Fields s("SKP ");
      s.numbers("(i3)", std::span<const int32_t>(std::array{t.k_index, t.operator_set}));
      Vec3 re{}, im{};
      for (int j = 0; j < 3; ++j) re[j] = t.coefficient[std::size_t(j)].real(), im[j] = t.coefficient[std::size_t(j)].imag();
      s.numbers("(f9.3)", re).numbers("(f9.3)", im).numbers("(f9.3)", {t.phase});
      s.text(" COLOR ").numbers("(f6.3)", t.colour).write(out);
    }
  }
  out << "}\n";
}

void Write_Scene_Polyhedra(std::ostream& out) {
  for (const Scene_Polyhedron& p : polyhedra.nodes)
    for (const Centre_Polyhedra& r : p.records)
      Fields("POLY ").text(p.name, 10).text(" COLOR").numbers("(f6.3)", r.colour).tail(p.no_display).write(out);
}

void write_scene_lines(std::ostream& out, const Quaternion& view) {
  Fields("BKG").numbers("(f7.3)", frame.background).write(out);
  if (frame.cell) write_cell_line(out);
  if (frame.box) {
    const Scene_Box& b = *frame.box;
    Fields("BOX").numbers("(f8.3)", {b.x_min, b.x_max, b.y_min, b.y_max, b.z_min, b.z_max}).write(out);
  }
  float angle = 0;
  Vec3 axis{};
  Quaternion_Axis_Angle(view, angle, axis);
  Fields("ROTAX ").numbers("(f9.3)", {angle}).numbers("(f9.5)", axis).write(out);
  if (frame.have_space_group) write_space_group(out);
  Write_Scene_Atoms(out);
  Write_Scene_Bonds(out);
  Write_Scene_Magnetic_Block(out);
  Write_Scene_Polyhedra(out);
}

void Write_Scene_File(std::string_view name, const Quaternion& view) {
  const std::string path = trimmed(name);
  const std::string edited = trimmed(scene_writer.edited_file);
  if (!edited.empty() && (path == edited || fio::same_file(path, edited))) {
    murv::Show_Error_Box(" The file is being edited! Please close the file before saving!");
    return;
  }
  // The program's Save of the scene it shows: the one write that replaces its loaded file.
  const fio::DocumentSave save(path);
  fio::AtomicFile file;
  if (const fio::Status st = file.open(path); !st.ok()) {
    murv::Show_Error_Box(" Error opening the file " + path + ": " + fio::failure_reason(st));
    return;
  }
  write_scene_lines(file.stream(), view);
  // A file that could not be completed is not put in place, and the user is told why.
  if (const fio::Status st = file.commit(); !st.ok())
    murv::Show_Error_Box(" Error opening the file " + path + ": " + fio::failure_reason(st));
}

}  // namespace kvs
