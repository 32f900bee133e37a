// The Fourier job: its control-file writer (a fixed subset of orvast's instructions, always in
// the same order and number formats) and its reader (a subset with rules of its own).
#include <cmath>
#include <filesystem>
#include <vector>

#include "density_maps/nelvin.h"
#include "density_maps/nelvin_text.h"
#include "murvlib/murv_scattering_tables.h"
#include "murvlib/murv_string_utilities.h"
#include "runtime/edit.h"
#include "runtime/files.h"
#include "runtime/loaded_files.h"

namespace nelvin {

namespace {

// The order is that of job.columns: writer and reader use the place in this list as the index
// there. The first two letters are what the reader compares, so "ph" also stands for "phase".
constexpr std::array<std::string_view, 9> column_names{"h", "k", "l", "fo", "fc", "si", "ph", "a", "b"};

void line(std::string& out, std::string_view text) {
  out.append(text);
  out += '\n';
}

bool has_dot(std::string_view name) { return name_dot(name) != std::string_view::npos; }

using text::ltrim;
using text::Numbers;

// The first blank-separated word of s and what follows it, left-adjusted.
std::pair<std::string_view, std::string_view> cut_word(std::string_view s) {
  // The parts are views into the text passed in, which must outlive them. "  cell 5 6" gives
  // "cell" and "5 6"; a text of one word gives an empty second part.
  s = ltrim(s);
  const auto e = s.find(' ');
  if (e == std::string_view::npos) return {s, {}};
  return {s.substr(0, e), ltrim(s.substr(e))};
}

// The first 4 characters, blank-padded.
std::string key4(std::string_view word) { return std::string(fio::cut_pad(word.substr(0, std::min<std::size_t>(4, word.size())), 4)); }

}  // namespace

// Lists the column names by their position in the reflection file: h, k, l and fo at 1 to 4 give
// "h k l fo". A job with no column placed gets a default line, whose "phase" the reader knows by
// its first two letters.
std::string fourier_form_text(const Fourier_Job& job) {
  std::string text;
  for (int32_t pos = 1; pos <= 9; ++pos)
    for (std::size_t c = 0; c < 9; ++c)
      if (job.columns[c] == pos) {
        text += column_names[c];
        text += ' ';
      }
  const std::string_view t = fio::trim_view(text);
  return t.empty() ? std::string("h k l fo fc phase") : std::string(t);
}

std::string fourier_input_text(const Fourier_Job& job) {
  std::string out, s;
  line(out, " !---- Title ----!");
  // Instruction lines begin with a blank, which the reader strips. The lines starting with "!" are
  // headings that it skips.
  line(out, std::string(" Title  ") + std::string(job.title.view()));
  line(out, " ");
  line(out, " !---- Cell Parameters ----!");
  s = " Cell ";
  for (float x : job.cell_lengths) fio::append_f(s, x, 8, 4);
  for (float x : job.cell_angles) fio::append_f(s, x, 8, 2);
  line(out, s);
  line(out, " ");
  line(out, " !---- Space Group ----!");
  line(out, std::string(" Spgr ") + std::string(job.spg_symbol.view()));
  line(out, " ");
  // A named atoms file takes the place of the list: the job's own atoms are written out just when
  // no such file is given.
  if (job.atoms_file.len_trim() == 0) {
    if (job.atoms.natoms > 0) {
      line(out, " !---- Atoms list ----!");
      for (int32_t i = 1; i <= job.atoms.natoms; ++i) {
        const murv::Atom_Site& a = job.atoms.atom(i);
        s = " Atom  ";
        s += fio::cut_pad(a.label.view().substr(0, 4), 4);
        for (int k = 0; k < 3; ++k) fio::append_f(s, a.x[k], 8, 4);
        // An occupation of zero or less is left off the line, and the reader sets 0 when the
        // fourth number is missing, so an unset occupation survives a save and a load.
        if (a.occ > 0.0f) fio::append_f(s, a.occ, 8, 3);
        line(out, s);
      }
      line(out, " ");
    }
  } else {
    line(out, " !---- Atoms file ----!");
    line(out, " File atom " + text::padded_name(job.atoms_file.trimmed()));
    line(out, " ");
  }
  line(out, " !---- Fourier Calculations ----!");
  static constexpr std::array<std::string_view, 7> kinds{
      " Fourier fobs", " Fourier fcalc", " Fourier difference", " Fourier patterson fosq",
      " Fourier patterson fcsq", " Fourier aabb", " Fourier user"};
  // The synthesis number counts from 1; one outside 1 to 7 writes no line, and the reader then
  // falls back to its starting value of 1.
  if (job.synthesis >= 1 && job.synthesis <= 7) line(out, kinds[std::size_t(job.synthesis - 1)]);
  // The three divisions go out together or not at all, as the reader refuses a grid line without
  // exactly three numbers.
  if (job.grid[0] >= 1 && job.grid[1] >= 1 && job.grid[2] >= 1) {
    s = " Grid ";
    for (int32_t n : job.grid) fio::append_i(s, n, 4);
    line(out, s);
  }
  s = " F000 ";
  fio::append_f(s, job.f000, 10, 4);
  fio::append_f(s, job.scale, 10, 4);
  line(out, s);
  // Both ends are written as soon as one differs from zero, since the reader's range form needs
  // two numbers. Values within 0.0001 of zero count as not set.
  if (std::abs(job.smin) > 1.0e-4f || std::abs(job.smax) > 1.0e-4f) {
    s = " Reflec Srange ";
    fio::append_f(s, job.smin, 10, 4);
    fio::append_f(s, job.smax, 10, 4);
    line(out, s);
  }
  if (std::abs(job.sigma_cut) > 1.0e-4f) {
    s = " Reflec Sigma ";
    fio::append_f(s, job.sigma_cut, 10, 4);
    line(out, s);
  }
  line(out, " ");
  line(out, " !---- Files Information ----!");
  line(out, std::string(" File fou ") + std::string(job.reflection_file.trimmed()));
  // Written without a name: on reading, the line still ticks the binary map's box and leaves the
  // name empty.
  line(out, " File bin ");
  line(out, " Form " + fourier_form_text(job));
  line(out, " ");
  if (job.listing_option != 0) {
    line(out, " !---- Additional List ----!");
    // Option 1 lists the atoms, 2 the distances and 3 both, so 3 writes two lines, which the
    // reader joins again into 3.
    if (job.listing_option == 1 || job.listing_option == 3) line(out, " List atom");
    if (job.listing_option == 2 || job.listing_option == 3) {
      s = " List dist ";
      for (float d : job.distances) fio::append_f(s, d, 7, 3);
      line(out, s);
    }
    line(out, " ");
  }
  if (job.peaks != 0) {
    line(out, " !---- Search Peaks ----!");
    s = " Scan ";
    fio::append_i(s, job.peaks, 6);
    line(out, s);
    line(out, " ");
  }
  line(out, " !---- End of Directives ----!");
  line(out, " End ");
  return out;
}

bool write_fourier_input_file(Fourier_Gui_State& gs, const Fourier_Job& job, const std::string& path,
                              NelvinUi& ui) {
  // Has to stay alive until the write is over, so it is a named object and not a temporary.
  const fio::DocumentSave save(path);  // the job's control file, loaded, is written by its save
  // On failure the error mark is set and the modified mark is left standing, so the job still
  // counts as having unsaved changes.
  if (const fio::Status st = fio::write_file_atomic(path, fourier_input_text(job)); !st.ok()) {
    ui.error_box("Cannot open the input file " + path + ": " + fio::failure_reason(st));
    gs.err = mark_true;
    return false;
  }
  gs.modified = 0;
  return true;
}

void Write_Fourier_Input(Fourier_Gui_State& gs, Fourier_Job& job, NelvinUi& ui) {
  gs.cancel = 0;
  gs.err = 0;
  std::string start(gs.input_file.trimmed());
  // Starts from the job's own control file; when a map is open the name is made from the map's
  // instead, so "abc.bin" offers "abc.inp".
  if (gs.kind != file_kind::control) {
    // A map offers its own name with the control file's extension.
    const std::string_view map = gs.kind == file_kind::binary_map ? gs.bin_file.trimmed() : gs.asc_file.trimmed();
    const auto dot = name_dot(map);
    start = dot == std::string_view::npos ? std::string(map) + ".inp" : std::string(map.substr(0, dot + 1)) + "inp";
  }
  const auto chosen = ui.select_file("Fourier Input File|*.inp|", "Save Input Data", 11, start);
  // Closing the file dialog sets the cancel mark and leaves the job and its file name as they
  // were.
  if (!chosen) {
    gs.cancel = mark_true;
    return;
  }
  std::string name(ltrim(fio::trim_view(*chosen)));
  if (!has_dot(name)) name += ".inp";
  // Kept so that the old name can be put back if the chosen one is refused below.
  const std::string before(gs.input_file.trimmed());
  gs.input_file = name;
  // The control file names its reflections, so a job without them asks for the file before it is
  // written.
  if (job.reflection_file.len_trim() == 0) {
    std::string refl(ltrim(fio::trim_view(ui.select_file("Fourier Reflections File|*.fou|", "Load Reflections File", 10, "")
                                         .value_or(""))));
    if (!has_dot(refl)) refl += ".fou";
    job.reflection_file = refl;
  }
  // The full path is used for the check and the write; the job's state keeps the name as the user
  // chose it.
  std::filesystem::path p(name);
  if (p.is_relative() && gs.working_directory.len_trim() > 0)
    p = std::filesystem::path(std::string(gs.working_directory.trimmed())) / p;
  // The job saved under its own name is the user's save; over a file it reads (the
  // reflections, a map) it is refused, and the job keeps its control file.
  if (!fourier_output_allowed(gs, job, p.string(), false, ui)) {
    gs.input_file = before;
    gs.err = mark_true;
    return;
  }
  // The result needs no test here: a failed write has shown its message and set the error mark.
  write_fourier_input_file(gs, job, p.string(), ui);
}

namespace {

// A job's values before its file is read: those a file leaves out keep these.
void clear_fourier_job(Fourier_Gui_State& gs, Fourier_Job& job) {
  gs.err = 0;
  job.cell_lengths = {};
  job.cell_angles = {};
  job.f000 = 0.0f;
  // The scale starts at 1, so an F000 line with one number sets F000 alone and leaves the scale
  // neutral.
  job.scale = 1.0f;
  job.spg_symbol = "";
  job.synthesis = 1;
  job.smin = job.smax = job.sigma_cut = 0.0f;
  job.grid = {};
  job.columns = {};
  gs.bin_file = "";
  job.reflection_file = "";
  job.atoms_file = "";
  job.peaks = 0;
  job.listing_option = 0;
  job.distances = {};
  // Atoms of an earlier job are dropped here. Read_Fourier_Input allocates the list again at its
  // end if the file had atom lines.
  murv::Alloc_Atom_List(0, job.atoms);
  job.atoms.natoms = 0;
}

// An ATOM line: label, x y z and the occupation; kept while the job has room. False when the
// label is a number or fewer than three coordinates follow.
bool read_atom_line(std::string_view rest, std::string_view rest_orig, std::vector<murv::Atom_Site>& read) {
  const auto [label_lower, nums] = cut_word(rest);
  // The lower-cased word gives the length and the line as read gives the letters, so the label
  // keeps its spelling.
  const std::string_view label = rest_orig.substr(0, label_lower.size());
  const Numbers as_number(label);
  const Numbers n(nums);
  if ((as_number.n == 1 && !murv::string_error.failed) || n.n < 3) return false;
  // Atoms beyond the limit are dropped without a fault: the line still counts as good and reading
  // goes on.
  if (int32_t(read.size()) < max_job_atoms) {
    murv::Atom_Site a;
    murv::Reset_Atom_Site(a);
    a.label = label.substr(0, std::min<std::size_t>(4, label.size()));
    murv::Get_Chem_Symbol(a.label.view(), a.chem_symbol);
    a.x = {n.v[0], n.v[1], n.v[2]};
    // The occupation is taken with exactly four numbers; three, or more than four, leave it at 0.
    a.occ = n.n == 4 ? n.v[3] : 0.0f;
    read.push_back(a);
  }
  return true;
}

// A REFL line: the sin theta / lambda range, one of its ends or the sigma cut. False when the
// count of numbers is wrong.
bool read_refl_line(std::string_view rest, Fourier_Job& job) {
  const auto [word, after] = cut_word(rest);
  const std::string k = key4(word);
  const Numbers n(after);
  if (k == "sran") {
    if (n.n != 2) return false;
    // The two ends may be given in either order: "0.6 0.1" is stored as 0.1 to 0.6. A first word
    // that is not known here changes nothing and is not a fault.
    job.smin = std::min(n.v[0], n.v[1]);
    job.smax = std::max(n.v[0], n.v[1]);
  } else if (k == "smax" || k == "smin" || k == "sigm") {
    if (n.n != 1) return false;
    (k == "smax" ? job.smax : k == "smin" ? job.smin : job.sigma_cut) = n.v[0];
  }
  return true;
}

// A FILE line: the binary map (its box ticked), the reflections or the atoms file.
void read_file_line(std::string_view rest, std::string_view rest_orig, Fourier_Gui_State& gs, Fourier_Job& job) {
  const auto [word, after] = cut_word(rest);
  const std::string k = key4(word);
  // What follows the keyword has the same length in both spellings, so the same number of
  // characters from the end of the line as read gives the name in the user's letters.
  const std::string_view name = cut_word(rest_orig.substr(rest_orig.size() - after.size())).first;
  if (k == "bin ") {
    // A name without a dot gets ".bin". With no name the stored one is kept, and the box is ticked
    // all the same.
    if (!name.empty()) gs.bin_file = has_dot(name) ? std::string(name) : std::string(name) + ".bin";
    job.binary_box = 1;
  } else if (k == "fou ") {
    job.reflection_file = name;
  } else if (k == "atom") {
    job.atoms_file = name;
  }
}

// A LIST line: the atoms, or the distances with their range and step. False when the count of
// numbers is wrong.
bool read_list_line(std::string_view rest, Fourier_Job& job) {
  const auto [word, after] = cut_word(rest);
  const std::string k = key4(word);
  if (k == "atom") {
    // The two kinds of listing add up in whichever order they come: an atom line after a distance
    // line turns 2 into 3, and a repeated one changes nothing.
    job.listing_option = job.listing_option == 2 || job.listing_option == 3 ? 3 : 1;
  } else if (k == "dist") {
    const Numbers n(after);
    if (n.n != 0 && n.n != 2 && n.n != 3) return false;
    job.listing_option = job.listing_option == 1 || job.listing_option == 3 ? 3 : 2;
    if (n.n >= 2) {
      job.distances[0] = std::min(n.v[0], n.v[1]);
      job.distances[1] = std::max(n.v[0], n.v[1]);
      // With two numbers the third value becomes the larger end: "3 1" is stored as 1, 3, 3. No
      // numbers leave the distances as they were, and a single one is refused.
      job.distances[2] = n.n == 3 ? n.v[2] : job.distances[1];
    }
  }
  return true;
}

}  // namespace

void Read_Fourier_Input(Fourier_Gui_State& gs, Fourier_Job& job, fio::LineReader& in, NelvinUi& /*ui*/) {
  // Must run before the first line is read, since the lines that follow just overwrite what they
  // mention.
  clear_fourier_job(gs, job);
  std::vector<murv::Atom_Site> read;

  auto fail = [&] { gs.err = mark_true; };
  std::string rec;
  // Reading ends at the end of the input, at an END line or at the first fault. What was stored
  // before a fault stays in the job, so the caller has to look at the error mark.
  while (!is_set(gs.err) && in.next(rec)) {
    // Positions are the same in the lower-cased line and the line as read: keywords are taken
    // from the first; the title, atom labels and file names from the second, so that a job
    // read and saved again keeps the user's spelling.
    const std::string_view orig = ltrim(rec);
    if (orig.empty() || orig[0] == '!') continue;
    const std::string lower = murv::l_case(orig);
    const std::string key = key4(lower);
    const std::string_view rest = cut_word(lower).second;
    // Measured from the end of the line: "Titl My Map" leaves 6 characters in the lower-cased
    // rest, and the last 6 of the line as read are "My Map".
    const std::string_view rest_orig = orig.substr(orig.size() - rest.size());
    if (key == "titl") {
      job.title = rest.empty() ? std::string_view(" !****  Fourier Maps Calculations Program ****!") : rest_orig;
    } else if (key == "cell") {
      const Numbers n(rest);
      // A cell line without exactly six numbers is passed over without a fault and leaves the
      // lengths and angles alone.
      if (n.n == 6) {
        for (int k = 0; k < 3; ++k) {
          job.cell_lengths[std::size_t(k)] = n.v[std::size_t(k)];
          job.cell_angles[std::size_t(k)] = n.v[std::size_t(k + 3)];
        }
      }
    } else if (key == "f000") {
      const Numbers n(rest);
      if (n.n == 0) job.f000 = 0.0f;
      if (n.n == 1 || n.n == 2) job.f000 = n.v[0];
      if (n.n == 2) job.scale = n.v[1];
    } else if (key == "spgr") {
      // An exception to keeping the user's spelling: the symbol is stored in capitals.
      job.spg_symbol = murv::u_case(rest);
    } else if (key == "atom") {
      if (!read_atom_line(rest, rest_orig, read)) {
        fail();
        break;
      }
    } else if (key == "four") {
      const auto [word, after] = cut_word(rest);
      const std::string k = key4(word);
      if (k == "fobs") job.synthesis = 1;
      else if (k == "fcal") job.synthesis = 2;
      else if (k == "diff") job.synthesis = 3;
      else if (k == "aabb" || k == "user") job.synthesis = 6;
      else if (k == "patt") {
        const std::string k2 = key4(cut_word(after).first);
        if (k2 == "fosq") job.synthesis = 4;
        else if (k2 == "fcsq") job.synthesis = 5;
      }
    } else if (key == "tran") {
      const auto [word, after] = cut_word(rest);
      if (key4(word) == "matr") {
        const Numbers n(after);
        // The matrix is not stored, but its rows must be consumed or they would be read as
        // instructions. Nine numbers on the line leave no rows to skip, three leave two, and none
        // leaves three.
        const int32_t more = n.n == 9 ? 0 : n.n == 3 ? 2 : n.n == 0 ? 3 : 0;
        for (int32_t r = 0; r < more; ++r) {
          std::string next;
          if (!in.next(next) || Numbers(next).n != 3) {
            fail();
            break;
          }
        }
      }
    } else if (key == "refl") {
      if (!read_refl_line(rest, job)) fail();
    } else if (key == "grid") {
      const Numbers n(rest);
      if (n.n != 3) fail();
      else job.grid = {n.i[0], n.i[1], n.i[2]};
    } else if (key == "form") {
      std::string_view words = rest;
      if (words.empty()) {
        fail();
        break;
      }
      // The place of a word is its column in the reflection file. An unknown word still takes up
      // its place: in "h k l x fo" the fo column is 5. A name given twice keeps the later place.
      for (int32_t j = 1; j <= 15 && !words.empty(); ++j) {
        const auto [w, after] = cut_word(words);
        words = after;
        // Two characters decide, padded with a blank, so "fobs" counts as fo, while "a" matches
        // just the single letter.
        const std::string two = fio::cut_pad(w, 2);
        for (std::size_t c = 0; c < 9; ++c)
          if (two == fio::cut_pad(column_names[c], 2)) job.columns[c] = j;
      }
    } else if (key == "file") {
      read_file_line(rest, rest_orig, gs, job);
    } else if (key == "scan") {
      const Numbers n(rest);
      if (n.n != 1) fail();
      else job.peaks = n.i[0];
    } else if (key == "list") {
      if (!read_list_line(rest, job)) {
        fail();
        break;
      }
    } else if (key == "end ") {
      // What follows the END line is not read.
      break;
    }
  }
  // The atoms are gathered first because the list is allocated to its final size. Its atoms are
  // numbered from 1, the gathered ones from 0. This also runs after a fault, with the atoms read
  // up to then.
  if (!read.empty()) {
    murv::Alloc_Atom_List(int32_t(read.size()), job.atoms);
    for (std::size_t i = 0; i < read.size(); ++i) job.atoms.atom(int32_t(i + 1)) = read[i];
  }
}

}  // namespace nelvin
