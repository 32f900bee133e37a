// The outputs of a run: the peak search and the peaks file, the listing with its map
// statistics, and the binary map file.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "density_maps/orvast.h"
#include "murvlib/fourier_bin.h"
#include "murvlib/murv_atoms.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_density_maps.h"
#include "murvlib/murv_geometry.h"
#include "murvlib/murv_messages.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/job_folder.h"

namespace orvast {

namespace {

constexpr int32_t peak_rows = 5;
constexpr std::size_t display_width = 75;
constexpr std::size_t display_cut = 72;

void put_line(std::ostream& os, std::string_view text) { fio::write(os, "(a)", text); }

std::ostream& dest_or_console(std::ostream* dest) { return dest ? *dest : std::cout; }

void section_header(const Orvast_State& s, std::ostream& os, std::string_view name) {
  put_line(os, " !----");
  put_line(os, " !----  ORVAST  PROGRAM " + s.version.str());
  put_line(os, name);
  put_line(os, " !----  " + s.Display_Title.trim());
  put_line(os, " !----");
  put_line(os, " ");
}

void set_display_title(Orvast_State& s) {
  std::string t = s.ins.Title.trim();
  if (t.size() > display_width) t.resize(display_width);
  if (t.size() > display_cut) t = t.substr(0, display_cut) + "... ";
  s.Display_Title = t;
}

void files_section(const Orvast_State& s, std::ostream& os) {
  const Fourier_Instructions& ins = s.ins;
  section_header(s, os, " !----     Files Information");
  if (file_exists(ins.Input_File.trim())) fio::write(os, "(t8,a)", "  Input Data:  " + ins.Input_File.trim());
  fio::write(os, "(t8,a)", " Output Data:  " + ins.Output_File.trim());
  if (file_exists(ins.Hkl_File.trim())) fio::write(os, "(t8,a)", " HKL- F Data:  " + ins.Hkl_File.trim());
  if (file_exists(ins.Atm_File.trim())) fio::write(os, "(t8,a)", "   Atom Data:  " + ins.Atm_File.trim());
  if (ins.given.bin) fio::write(os, "(t8,a)", " Binary Data:  " + ins.Bin_File.trim());
  if (ins.given.scan) fio::write(os, "(t8,a)", "  Peaks Data:  " + ins.Peaks_File.trim());
  put_line(os, " ");
}

void reflection_table(const Orvast_State& s, std::ostream& os) {
  put_line(os, "");
  put_line(os, "  LIST OF HKL AND STRUCTURE FACTORS READ FROM " + s.ins.Hkl_File.trim());
  put_line(os, "  " + std::string(69, '=') + " ");
  put_line(os, "");
  put_line(os, "        H   K   L     Obs-SFactor   Calc-SFactor      Phase    2sinTheta/Lambda");
  for (const murv::Hkl_Reflection& r : s.refl.list)
    fio::write(os, "(5x,3i4,3x,2f14.5,f14.3,f16.5)", r.h, r.fobs, r.fcalc, r.phase, 2.0f * r.s);
  for (int i = 0; i < 3; ++i) put_line(os, "");
}

// The neighbour tables the geometry service makes for the distance listing, in bytes: one
// row per atom, as many neighbours as (Dmax/0.4)^3 or every image of every atom, each with
// its index, operator, distance, deviation and translation (28 bytes), and the search's own
// image of each (12 bytes).
double neighbour_table_bytes(int32_t natoms, int32_t multiplicity, float dmax) {
  const double atoms = std::max(natoms, 0);
  const double cube = std::pow(double(dmax) / 0.4, 3.0);
  const double per_atom = std::max(double(multiplicity) * atoms, std::min(std::trunc(cube), 2147483647.0));
  return atoms * per_atom * 28.0 + per_atom * 12.0;
}

void distance_part(const Orvast_State& s, std::ostream& os) {
  const Fourier_Instructions& ins = s.ins;
  murv::Atom_Site_List combined;
  combined_peak_list(s, combined);
  put_line(os, " ");
  put_line(os, "   In the following list <Chem> corresponds to the number of the peak that ");
  put_line(os, "   is close to a given atom, or to ** when no atom is close to the found peak");
  murv::Write_Atoms_Info(combined, 0, &os);
  put_line(os, " ");
  // Tables that no memory holds are not asked for: the listing says so, as of a failure of the
  // service.
  const double bytes = neighbour_table_bytes(combined.natoms, ins.SpG.multiplicity, ins.Dmax);
  std::string failure;
  if (bytes > max_table_bytes) {
    failure = " => The neighbour tables of " + std::to_string(combined.natoms) + " atoms and peaks within Dmax " +
              fio::trim(fio::adjustl(fio::line("(g12.4)", ins.Dmax))) + " need " +
              std::to_string(int64_t(bytes / 1048576.0)) + " MiB; they may take at most " +
              std::to_string(int64_t(max_table_bytes / 1048576.0)) + " MiB";
  } else {
    murv::Print_Distances_Angles(ins.Dmax, ins.Dangl, ins.Cell, ins.SpG, combined, &os);
    if (murv::err_geom.failed) failure = std::string(murv::err_geom.message.view());
  }
  if (!failure.empty()) {
    put_line(os, "");
    put_line(os, failure);
    put_line(os, " WARNING: Further distance calculations suppressed! ");
  }
  put_line(os, " ");
  murv::Free_Atom_List(combined);
}

void unit_cell_atoms(const Orvast_State& s, std::ostream& os) {
  const Fourier_Instructions& ins = s.ins;
  section_header(s, os, " !----     Atoms List in the Unit Cell");
  murv::Atom_Site_List cell_atoms;
  murv::Expand_Atom_List_P1(ins.SpG, ins.Atoms, cell_atoms, true);
  murv::Write_Atoms_Info(cell_atoms, 0, &os);
  murv::Free_Atom_List(cell_atoms);
  put_line(os, " ");
}

// The most peaks the search can find on the grid: each is above nine of its 18 face and edge
// neighbours and not below the nine opposite them, so that no two are such neighbours and two
// never lie in one 2 x 2 x 2 block of grid points unless on its body diagonal. The table is
// made no larger than that, however many peaks are asked for (a scan of 2e9 peaks on a small
// map would take 40 GB for nothing).
int32_t peaks_a_map_can_hold(const fio::Array<float, 3>& rho) {
  int64_t blocks = 2;
  for (int axis = 1; axis <= 3; ++axis) blocks *= (int64_t(std::max(rho.extent(axis), 1)) + 1) / 2;
  return int32_t(std::min<int64_t>(blocks, std::numeric_limits<int32_t>::max()));
}

fourier::Fourier_Bin_Header bin_header(const Orvast_State& s) {
  const Fourier_Instructions& ins = s.ins;
  const Rho_Grid& g = s.grid;
  fourier::Fourier_Bin_Header h;
  h.title = ins.Title.view();
  h.release = s.release.view();
  h.cell = ins.Cell;
  h.spg_symbol = ins.Spg_Symbol.view();
  h.spg = ins.SpG;
  // The map names itself by its own name, and the control file as it is reached from the map's
  // folder, where nelvin, which opens the map in its folder, looks for it: "rutile.inp" for
  // the map of "orvast sub/rutile" beside it, whatever folder the job was typed with.
  constexpr bool windows = fio::windows_paths;
  const std::string bin = ins.Bin_File.trim();
  const std::size_t map_folder = fio::job_folder_length(bin, windows);
  std::error_code ec;
  const std::string typed_folder = std::filesystem::current_path(ec).string();
  h.bin_file = bin.substr(map_folder);
  h.input_file = map_folder == 0 || ec ? ins.Input_File.trim()
                                       : fio::name_from_job_folder(ins.Input_File.trim(), bin.substr(0, map_folder),
                                                                   typed_folder, windows);
  h.hkl_file = ins.Hkl_File.view(), h.atm_file = ins.Atm_File.view();
  h.column_pos = ins.Column_Pos;
  h.list_mode = ins.List_Mode;
  h.dmin = ins.Dmin, h.dmax = ins.Dmax, h.dangl = ins.Dangl;
  h.f000 = ins.F000, h.scale = ins.Scale, h.synthesis_type = ins.Synthesis_Type;
  h.smin = ins.Smin, h.smax = ins.Smax, h.sigma_cut = ins.Sigma_Cut;
  h.npeaks = ins.given.scan ? s.peaks_found : 0;
  h.ngrid = {g.Nx, g.Ny, g.Nz};
  h.rho_min = g.Rho_Min, h.rho_max = g.Rho_Max;
  h.limits = {g.Xmin, g.Xmax, g.Ymin, g.Ymax, g.Zmin, g.Zmax};
  h.steps = {g.Dx, g.Dy, g.Dz};
  h.rho_average = g.Rho_Average, h.rho_sigma = g.Rho_Sigma;
  return h;
}

}  // namespace

std::string_view synthesis_name(int32_t type) {
  switch (type) {
    case synthesis::fobs: return "Fourier Fo     ";
    case synthesis::fcal: return "Fourier Fc     ";
    case synthesis::diff: return "Differ. (Fo-Fc)";
    case synthesis::patt_fobs: return "Patterson (Fo) ";
    case synthesis::patt_fcal: return "Patterson (Fc) ";
    case synthesis::given_ab: return "Fourier (A,B)  ";
    default: return "               ";
  }
}

void combined_peak_list(const Orvast_State& s, murv::Atom_Site_List& result) {
  const int32_t n = s.Peaks.allocated() ? s.peaks_found : 0;
  fio::Array<float, 2> points;
  if (n > 0)
    points = s.Peaks;
  else
    points.allocate({fio::Bounds{1, peak_rows}, fio::Bounds{1, 1}});
  murv::Peaks_To_Atom_List(s.ins.Cell, s.ins.Atoms, n, points, s.ins.SpG, result);
}

// The symmetry of a Patterson map: the Laue group of the space group with its centring
// translations (the operators' rotations without their translations, the inversion, the
// lattice points). Reducing Patterson peaks with the space group itself would drop vectors
// that only the Patterson symmetry makes unique, such as the Ti-Ti vector (1/2, 1/2, 1/2) of
// rutile in P 42/m n m. The space group itself when the operators do not build a group.
murv::Space_Group patterson_group(const murv::Space_Group& g) {
  std::vector<std::string> generators;
  fio::FStr<40> text;
  for (int32_t j = 0; j < g.reduced_op_count; ++j) {
    murv::get_symsymbi(g.ops[std::size_t(j)].rotation, {0.0f, 0.0f, 0.0f}, fio::CharSpan(text));
    generators.push_back(text.trim());
  }
  const fio::Mat3i identity = fio::Mat3i::from_rows({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}});
  for (int32_t t = 1; t < g.lattice_points; ++t) {
    murv::get_symsymbi(identity, g.lattice_translations[std::size_t(t)], fio::CharSpan(text));
    generators.push_back(text.trim());
  }
  generators.push_back("-x,-y,-z");
  murv::Space_Group p;
  const fio::ModuleError kept = murv::symmetry_error;
  murv::Set_SpaceGroup("", p, murv::Generator_List(generators), int32_t(generators.size()), "GEN");
  const bool built = !murv::symmetry_error.failed && p.multiplicity > 0;
  murv::symmetry_error = kept;
  return built ? p : g;
}

bool is_patterson(int32_t type) { return type == synthesis::patt_fobs || type == synthesis::patt_fcal; }

void Write_Fourier_Peaks(Orvast_State& s) {
  Fourier_Instructions& ins = s.ins;
  s.err = 0;
  s.Peaks.deallocate();
  s.peaks_found = 0;
  if (ins.Npeaks <= 0) return fail(s, "Number of peaks to found is zero");
  int32_t found = std::min(ins.Npeaks, peaks_a_map_can_hold(s.grid.Rho));
  try {
    s.Peaks.allocate({fio::Bounds{1, peak_rows}, fio::Bounds{1, found}});
  } catch (const std::exception&) {
    return fail(s, "Allocating memory for PEAKS");
  }
  const murv::Space_Group group = is_patterson(ins.Synthesis_Type) ? patterson_group(ins.SpG) : ins.SpG;
  murv::Search_Rho_Peaks(s.grid.Rho, group, ins.Cell, found, s.Peaks, true);
  for (int32_t p = 1; p <= found; ++p) {
    s.Peaks(5, p) = s.Peaks(4, p);
    s.Peaks(4, p) = murv::get_occ_site({s.Peaks(1, p), s.Peaks(2, p), s.Peaks(3, p)}, group);
  }
  s.peaks_found = found;
  ins.Npeaks = found;
  const std::string name = ins.Peaks_File.trim();
  fio::AtomicFile file;
  if (const fio::Status st = file.open(name); !st.ok()) {
    // The cause follows, as for the other files: a folder, a link, the system's reason.
    fail(s, "Opening the Peaks Information File: " + name);
    error_info(s, st.message);
    return;
  }
  List_Fourier_Peaks(s, &file.stream());
  if (fio::Status st = file.commit(); !st.ok()) fail(s, st.message);
}

void List_Fourier_Peaks(const Orvast_State& s, std::ostream* dest) {
  std::ostream& os = dest_or_console(dest);
  fio::write(os, "(t8,a,i5)", "Number of Peaks = ", s.peaks_found);
  put_line(os, " ");
  fio::write(os, "(t8,a,t16,a,t26,a,t36,a,t45,a,t54,a)", "Peak", "x/a", "y/b", "z/c", "Occ", "Density");
  put_line(os, " ");
  for (int32_t p = 1; p <= s.peaks_found; ++p) {
    const std::string label = "Pk_" + std::to_string(p);
    fio::write(os, "(a,5f10.4)", std::string(11 - std::min<std::size_t>(label.size(), 11), ' ') + label,
               s.Peaks(1, p), s.Peaks(2, p), s.Peaks(3, p), s.Peaks(4, p), s.Peaks(5, p));
  }
}

void Write_Map_Statistics(const Orvast_State& s, std::ostream* dest) {
  std::ostream& os = dest_or_console(dest);
  const Rho_Grid& g = s.grid;
  const ReflectionSet& r = s.refl;
  fio::write(os, "(t8,a,a)", "Type: ", synthesis_name(s.ins.Synthesis_Type));
  put_line(os, " ");
  fio::write(os, "(t8,a,i4,t40,a,f6.3)", "Grid Dimensions:    Nx = ", g.Nx, "Dx = ", 1.0f / float(g.Nx));
  fio::write(os, "(t28,a,i4,t40,a,f6.3)", "Ny = ", g.Ny, "Dy = ", 1.0f / float(g.Ny));
  fio::write(os, "(t28,a,i4,t40,a,f6.3)", "Nz = ", g.Nz, "Dz = ", 1.0f / float(g.Nz));
  put_line(os, " ");
  fio::write(os, "(t8,a,i8)", "Reflections used: ", g.Nref_Used);
  put_line(os, " ");
  fio::write(os, "(t28,2(a,i4,a))", "H max = ", r.Hmax, "     ", "H min = ", r.Hmin, "     ");
  fio::write(os, "(t28,2(a,i4,a))", "K max = ", r.Kmax, "     ", "K min = ", r.Kmin, "     ");
  fio::write(os, "(t28,2(a,i4,a))", "L max = ", r.Lmax, "     ", "L min = ", r.Lmin, "     ");
  put_line(os, " ");
  fio::write(os, "(t8,a,f10.3,t38,a,f10.3)", "F000 = ", s.ins.F000, "Scale = ", s.ins.Scale);
  put_line(os, " ");
  fio::write(os, "(t8,a,f12.3,t38,a,f12.3)", "Density Max: ", g.Rho_Max, "Density Min: ", g.Rho_Min);
  fio::write(os, "(t8,a,f12.3,t38,a,f12.3)", "Average Den: ", g.Rho_Average, "  Sigma Den: ", g.Rho_Sigma);
}

void Write_Fourier_Listing(Orvast_State& s, std::ostream* dest) {
  std::ostream& os = dest_or_console(dest);
  const Fourier_Instructions& ins = s.ins;
  set_display_title(s);
  files_section(s, os);
  section_header(s, os, " !----     Cell parameters Information");
  murv::write_crystal_cell(ins.Cell, os);
  put_line(os, " ");
  section_header(s, os, " !----     Space Group Information");
  murv::write_spacegroup(ins.SpG, os);
  put_line(os, " ");
  section_header(s, os, " !----     FFT Information");
  Write_Map_Statistics(s, &os);
  put_line(os, " ");
  if (ins.Atoms.natoms > 0) {
    section_header(s, os, " !----     Atoms Information");
    murv::Write_Atoms_Info(ins.Atoms, 0, &os);
    put_line(os, " ");
  }
  if (s.peaks_found > 0) {
    section_header(s, os, " !----     Scan Peaks Information");
    List_Fourier_Peaks(s, &os);
    put_line(os, " ");
  }
  if ((ins.List_Mode & list_atoms) && ins.Atoms.natoms > 0) unit_cell_atoms(s, os);
  if (ins.Sf_List) {
    section_header(s, os, " !----     Structure factors list in the reflections file");
    reflection_table(s, os);
  }
  if (ins.List_Mode & list_distances) {
    section_header(s, os, " !----     List of Distance/Angles (Atoms - Peaks)");
    distance_part(s, os);
  }
}

void Check_Fourier_Bin_Names(Orvast_State& s) {
  s.err = 0;
  const std::string why = fourier::bin_name_fault(bin_header(s), s.ins.Bin_File.trim());
  if (!why.empty()) fail(s, why);
}

void Write_Fourier_Bin(Orvast_State& s) {
  s.err = 0;
  const std::string name = s.ins.Bin_File.trim();
  murv::Atom_Site_List combined;
  const bool with_peaks = s.ins.given.scan && s.peaks_found > 0;
  if (with_peaks) combined_peak_list(s, combined);
  bool opened = false;
  const fio::Status st = fourier::Write_Fourier_Bin_File(name, bin_header(s), s.ins.Atoms, s.grid.Rho,
                                                         with_peaks ? &combined : nullptr, &opened);
  if (st.ok()) return;
  // A file that could be created but not written (a full disk) is no failure of the opening.
  fail(s, (opened ? "Writing the Binary File: " : "Opening the Binary File: ") + name);
  error_info(s, st.message);
}

}  // namespace orvast
