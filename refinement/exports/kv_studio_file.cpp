// The scene file of a phase for the 3-D viewer: head section (title, group, cell, box, view
// and background), atom and bond records, and the choice of file and mode per phase made by
// the end of run and by each cycle. The magnetic block is in kv_studio_magnetic.cpp.
#include <cstdlib>
#include <string>

#include "refinement/exports/kv_scene_detail.h"
#include "refinement/exports/kv_scene_files.h"
#include "refinement/exports/kv_studio_magnetic.h"
#include "refinement/state/kv_given_groups.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"
#include "runtime/format.h"

namespace kv {

namespace {

using scene::find1;
using scene::padded;
using scene::Work_Width;

constexpr std::string_view File_Head = "!   FILE for Korvalin Studio: generated automatically by Korvalin ";

// The view line and the background text of a phase name. The view keyword found last in
// the order ROTAX, VIEW, SVIEW, ROTXYZ wins; "BKG" is then looked for in the view line (as
// written) and otherwise in the upper-case name, so a "BKG" before the view keyword is not seen.
struct ViewTexts {
  std::string view, background;
};
ViewTexts view_texts(std::string_view name) {
  const std::string U = fio::upper(padded(name, Work_Width));
  ViewTexts t;
  for (std::string_view key : {"ROTAX", "VIEW", "SVIEW", "ROTXYZ"})
    if (const std::size_t at = U.find(key); at != std::string::npos) t.view = padded(name.substr(at), Work_Width);
  if (fio::len_trim(t.view) > 0) {
    if (const std::size_t h = find1(t.view, "BKG"); h > 0) {
      t.background = padded(std::string_view(t.view).substr(h + 2), Work_Width);
      t.view = padded(std::string_view(t.view).substr(0, h - 1), Work_Width);
    }
  } else if (const std::size_t h = find1(U, "BKG"); h > 0) {
    t.background = padded(std::string_view(U).substr(h + 2), Work_Width);
  }
  return t;
}

// The background text with its first colour name (as a 9-character word, last row first)
// turned into red, green, blue and 1.0.
std::string background_colour(std::string_view text) {
  for (std::size_t r = scene::Colour_Table.size(); r-- > 0;) {
    const scene::Colour& c = scene::Colour_Table[r];
    if (text.find(scene::colour_word(r)) != std::string_view::npos)
      return fio::line("(4f5.2)", c.red, c.green, c.blue, 1.0f);
  }
  return std::string(text);
}

void head_section(std::ostream& out, int32_t phase, int32_t mode) {
  const Phase_Controls& f = ph(phase);
  const ViewTexts v = view_texts(f.Phase_Name.view());
  fio::write(out, "(a)", File_Head);
  fio::write(out, "(a,a)", "!Title: ", f.Phase_Name);
  if (mode == Scene_Nuclear_Magnetic && f.Isy == -1) scene::genr_records(out, phase);
  else {
    fio::FStr<20> group;
    group = given_space_group(phase);
    fio::write(out, "(a,a)", "SPACEG ", group);
  }
  float cell[6];
  scene::phase_cell(phase, cell);
  scene::cell_and_box(out, cell, f.Cell_Info.view(), false);
  if (fio::len_trim(v.view) > 0) fio::write(out, "(a)", fio::trim_view(v.view));
  if (fio::len_trim(v.background) > 0)
    fio::write(out, "(a,a)", "BKG ", fio::trim_view(background_colour(v.background)));
}

void atom_section(std::ostream& out, int32_t phase, int32_t offset, int32_t mode) {
  for (int32_t j = 1; j <= ph(phase).Nat; ++j) {
    const Atom_Record& a = atom(offset + j);
    std::string W = scene::display_text(a.Atom_Info.view(), true, false);
    scene::apply_colour(W);
    const bool moment = mode == Scene_Nuclear_Magnetic && (a.N_t == 1 || a.N_t == 3);
    const std::string type = moment ? scene::magnetic_element(a.Typ.view()) : std::string(a.Typ.view());
    const murv::Vec3f x = scene::atom_position(offset + j);
    fio::write(out, "(a,a6,2x,a4,2x,3f9.5,2x,a)", "ATOM ", a.Atom_Label, padded(type, 4), x[0], x[1], x[2],
               fio::trim_view(W));
  }
  for (int32_t j = 1; j <= ph(phase).Nat; ++j) scene::bond_records(out, atom(offset + j).Atom_Info.view(), false);
}

}  // namespace

void Write_Studio_File(int32_t phase, int32_t offset, std::ostream& out, int32_t mode) {
  const bool nuclear = mode == Scene_Nuclear || mode == Scene_Nuclear_Magnetic;
  if (nuclear || mode == Scene_Magnetic) head_section(out, phase, mode);
  if (nuclear) atom_section(out, phase, offset, mode);
  if (mode != Scene_Nuclear) scene::magnetic_block(out, phase, offset, mode);
}

std::string scene_file_name(int32_t phase) {
  return std::string(front().Job_Code()) + std::to_string(phase) + ".kvs";
}

std::string scene_magnetic_key(int32_t phase) {
  std::string k = "magph" + std::to_string(phase);
  if (phase < 10) k += ' ';
  return k;
}

int32_t scene_mode(int32_t phase) {
  const int32_t jbt = std::abs(ph(phase).Jbt);
  if (jbt == 10) return Scene_Nuclear_Magnetic;
  if (jbt != 1 && jbt != 5) return Scene_Nuclear;
  // The key is sought within the full, blank-padded names.
  const std::string key = scene_magnetic_key(phase);
  for (int32_t q = 1; q < phase; ++q)
    if (ph(q).Phase_Name.view().find(key) != std::string_view::npos) return q;
  return Scene_Magnetic;
}

namespace {

// Opens the phase's own scene file on unit 130 + phase; false (with the opener's message
// shown) when it cannot be created.
fio::Unit* open_own_scene_file(int32_t phase) {
  fio::UnitTable& units = front().Units;
  const std::string name = scene_file_name(phase);
  if (!units.open(Scene_Unit_First + phase, name, fio::OpenMode::Replace).ok()) {
    Write_Message_Line(" => Error opening file: " + name + fio::line("(a,i4)", " Unit:", Scene_Unit_First + phase));
    return nullptr;
  }
  return units.find(Scene_Unit_First + phase);
}

}  // namespace

void Write_Studio_File(int32_t phase, int32_t offset, int32_t unit, int32_t mode) {
  fio::Unit* u = front().Units.find(unit);
  if (u == nullptr && mode > 0) {
    // The receiving phase has no scene file open: the moments go to a file of their own.
    u = open_own_scene_file(phase);
    mode = Scene_Magnetic;
  }
  if (u != nullptr) Write_Studio_File(phase, offset, u->out(), mode);
}

void write_scene_files(bool end_of_run) {
  const int32_t nph = std::min(runc().Nph, NPHT);
  for (int32_t p = 1; p <= nph; ++p) {
    const Phase_Controls& f = ph(p);
    int32_t offset = 0;  // atoms of the phases before p
    for (int32_t q = 1; q < p; ++q) offset += ph(q).Nat;
    if (end_of_run && (f.Jvi == 1 || f.Jvi == 2)) {
      Write_Drawing_Input(p);
      continue;
    }
    if (end_of_run && (std::abs(f.Jbt) == 2 || std::abs(f.Jbt) == 3)) continue;
    const int32_t mode = scene_mode(p);
    if (mode > 0) {
      Write_Studio_File(p, offset, Scene_Unit_First + mode, mode);
    } else if (fio::Unit* u = open_own_scene_file(p)) {
      Write_Studio_File(p, offset, u->out(), mode);
    }
  }
}

void close_scene_files() {
  for (int32_t p = 1; p <= NPHT; ++p)
    if (front().Units.find(Scene_Unit_First + p) != nullptr) front().Units.close(Scene_Unit_First + p);
}

}  // namespace kv
