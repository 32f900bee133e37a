// Loading maps: orvast's binary map file read step by step, the MAP-format grid converted into
// a binary map, the working grid that every drawing samples, and the ASCII section file.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "density_maps/nelvin.h"
#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_density_maps.h"
#include "murvlib/murv_string_utilities.h"
#include "runtime/edit.h"
#include "runtime/files.h"
#include "runtime/line_reader.h"
#include "runtime/job_folder.h"
#include "runtime/run_outputs.h"

namespace nelvin {

namespace {

constexpr float near = 1.0e-4f;

std::string_view header_message(int32_t record) {
  switch (record) {
    case 1: return "Error reading the binary file...(Title)";
    case 2: return "Version of Orvast-Nelvin NOT FOUND in the binary file";
    case 3: return "Error reading the binary file...(Cell...)";
    case 4: return "Error reading the binary file...(Symmetry...)";
    case 5: return "Error reading the binary file...(Number of Atoms ...)";
    case 6: return "Error reading the binary file...(Atoms information...)";
    case 7: return "Error reading the binary file...(Files...)";
    case 8: return "Error reading the binary file...(Variables...)";
    case 9: return "Error reading the binary file...(Grid size of FFT...)";
    case 11: return "Error reading the binary file...(Density Map...)";
    case 12: return "Error reading the binary file...(Number of Peaks ...)";
    case 13: return "Error reading the binary file...(Peaks information...)";
    default: return "";  // the statistics record fails without a message
  }
}

// A map opened on its own: the job takes the fields the map stores, with the atoms of the job
// that made it (the peaks found in the map are drawn, never made atoms of the job).
void map_to_job(const fourier::Fourier_Bin_Header& h, const murv::Atom_Site_List& atoms, Fourier_Gui_State& gs,
                Fourier_Job& job) {
  job.title = h.title;
  for (int k = 0; k < 3; ++k) {
    job.cell_lengths[std::size_t(k)] = h.cell.cell_len[k];
    job.cell_angles[std::size_t(k)] = h.cell.cell_ang[k];
  }
  job.spg_symbol = h.spg_symbol;
  murv::Copy_Atom_List(atoms, job.atoms);
  gs.input_file = h.input_file;
  job.reflection_file = h.hkl_file;
  job.atoms_file = h.atm_file;
  job.columns = h.column_pos;
  job.listing_option = h.list_mode;
  job.distances = {h.dmin, h.dmax, h.dangl};
  job.f000 = h.f000;
  job.scale = h.scale;
  job.synthesis = h.synthesis_type;
  job.smin = h.smin;
  job.smax = h.smax;
  job.sigma_cut = h.sigma_cut;
  job.peaks = h.npeaks;
  job.grid = h.ngrid;
}

// A fractional coordinate brought into the cell (snapped to 0 or 1 within 1e-4, then one
// shift) and its interpolation cell along an axis of n nodes: lower node l (1-based), upper
// node (n + 1 stands for 1) and the fraction between them.
struct AxisCell {
  int32_t lower, upper;
  float t;
};
AxisCell axis_cell(float x, int32_t n) {
  if (std::abs(x) <= near) x = 0.0f;
  else if (std::abs(x - 1.0f) <= near) x = 1.0f;
  else if (x < 0.0f) x += 1.0f;
  else if (x > 1.0f) x -= 1.0f;
  const float fn = float(n);
  float pos = x * fn;  // 0 .. n
  const float nearest = std::round(pos);
  if (std::abs(x - nearest / fn) <= near) pos = nearest;
  int32_t l = int32_t(std::floor(pos)) + 1;
  float t = pos - float(l - 1);
  if (l > n) {  // x = 1: the node n + 1, that is node 1
    l = n;
    t = 1.0f;
  }
  if (l < 1) l = 1, t = 0.0f;
  const int32_t u = l == n ? 1 : l + 1;
  return {l, u, t};
}

bool fail(Fourier_Gui_State& gs, NelvinUi& ui, std::string_view message) {
  if (!message.empty()) ui.error_box(message);
  gs.err = mark_true;
  return false;
}

}  // namespace

std::size_t name_dot(std::string_view path, bool last) { return fio::name_dot(path, fio::windows_paths, last); }

std::string fourier_bin_name(std::string_view name, bool first_dot) {
  name = fio::trim_view(name);
  const auto dot = name_dot(name, !first_dot);
  if (dot == std::string_view::npos) return std::string(name) + ".bin";
  return std::string(name.substr(0, dot + 1)) + "bin";
}

void Build_Fourier_Work_Grid(Fourier_Map_Data& map, NelvinUi* ui) {
  const fourier::Fourier_Bin_Header& h = map.header;
  const auto [nx, ny, nz] = h.ngrid;
  map.work.allocate({fio::Bounds{1, nx + 1}, fio::Bounds{1, ny + 1}, fio::Bounds{1, nz + 1}});
  const std::array<int32_t, 3> n{nx, ny, nz};
  bool whole = true;
  for (int a = 0; a < 3; ++a)
    whole = whole && std::abs(h.limits[std::size_t(2 * a)]) <= near && std::abs(h.limits[std::size_t(2 * a + 1)] - 1.0f) <= near;
  std::array<std::vector<AxisCell>, 3> cells;
  for (int a = 0; a < 3; ++a)
    for (int32_t i = 1; i <= n[std::size_t(a)] + 1; ++i) {
      if (whole) {
        const int32_t l = i <= n[std::size_t(a)] ? i : 1;
        cells[std::size_t(a)].push_back({l, l, 0.0f});
      } else {
        const float x = h.limits[std::size_t(2 * a)] + float(i - 1) * h.steps[std::size_t(a)];
        cells[std::size_t(a)].push_back(axis_cell(x, n[std::size_t(a)]));
      }
    }
  bool first = true;
  // The bar shows the nearest percentage of the nodes done; the box hears only its changes.
  const int64_t nodes = int64_t(nx + 1) * int64_t(ny + 1) * int64_t(nz + 1);
  int64_t done = 0;
  int32_t shown = -1;
  if (ui) ui->progress_box(true);
  for (int32_t k = 1; k <= nz + 1; ++k)
    for (int32_t j = 1; j <= ny + 1; ++j)
      for (int32_t i = 1; i <= nx + 1; ++i) {
        if (ui) {
          const int32_t percent = int32_t((200 * ++done + nodes) / (2 * nodes));
          if (percent != shown) ui->progress_value(shown = percent);
        }
        const AxisCell& cx = cells[0][std::size_t(i - 1)];
        const AxisCell& cy = cells[1][std::size_t(j - 1)];
        const AxisCell& cz = cells[2][std::size_t(k - 1)];
        auto rho = [&](int32_t a, int32_t b, int32_t c) { return map.rho(a, b, c); };
        const float c00 = rho(cx.lower, cy.lower, cz.lower) * (1 - cx.t) + rho(cx.upper, cy.lower, cz.lower) * cx.t;
        const float c10 = rho(cx.lower, cy.upper, cz.lower) * (1 - cx.t) + rho(cx.upper, cy.upper, cz.lower) * cx.t;
        const float c01 = rho(cx.lower, cy.lower, cz.upper) * (1 - cx.t) + rho(cx.upper, cy.lower, cz.upper) * cx.t;
        const float c11 = rho(cx.lower, cy.upper, cz.upper) * (1 - cx.t) + rho(cx.upper, cy.upper, cz.upper) * cx.t;
        const float c0 = c00 * (1 - cy.t) + c10 * cy.t;
        const float c1 = c01 * (1 - cy.t) + c11 * cy.t;
        const float v = c0 * (1 - cz.t) + c1 * cz.t;
        map.work(i, j, k) = v;
        if (first || v < map.rho_min) map.rho_min = v;
        if (first || v > map.rho_max) map.rho_max = v;
        first = false;
      }
  if (ui) ui->progress_box(false);
  const auto& ang = h.cell.cell_ang;
  map.oblique = {std::abs(ang[2] - 90.0f) > near, std::abs(ang[0] - 90.0f) > near, std::abs(ang[1] - 90.0f) > near};
}

void Read_Fourier_Map_Ascii(Fourier_Gui_State& gs, const Fourier_Job& job, NelvinUi& ui) {
  gs.err = 0;
  std::string text;
  const std::string path = fourier_file_path(gs, gs.asc_file.trimmed());
  if (const fio::Status st = fio::read_file(path, text); !st.ok())
    return (void)fail(gs, ui, "Opening the Ascii File (" + fio::failure_reason(st) + ")");
  std::istringstream in(text);
  std::string l1, l2, l3;
  if (!std::getline(in, l1) || !std::getline(in, l2) || !std::getline(in, l3))
    return (void)fail(gs, ui, "Error reading the Ascii File in MAP format (header lines)");
  std::array<float, 30> v{};
  std::array<int32_t, 30> iv{};
  int32_t n = 0;
  murv::GETNUM(fio::cut_pad(l3, 80), v, iv, n);
  if (n != 6) return (void)fail(gs, ui, "Not found the Cell Parameters in the MAP File!");
  fourier::Fourier_Bin_Header h;
  h.title = std::string_view(fio::cut_pad(l2, 80));
  murv::set_crystal_cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, h.cell);
  // Six numbers that build no cell (a zero edge, an edge of 1e38 whose volume single
  // precision cannot hold) would go into the binary map as a cell of NaN.
  if (murv::crys_error.failed) return (void)fail(gs, ui, "The cell parameters in the MAP File describe no cell!");
  h.spg_symbol = "P 1";
  murv::Set_SpaceGroup("P 1", h.spg);
  std::array<long long, 9> dims{};
  for (auto& d : dims)
    if (!(in >> d)) return (void)fail(gs, ui, "Opening the Ascii File in MAP format (Grid Dimensions)");
  if (dims[0] <= 0 || dims[1] <= 0 || dims[2] <= 0 || dims[0] * dims[1] * dims[2] > (1LL << 28))
    return (void)fail(gs, ui, "Opening the Ascii File in MAP format (Grid Dimensions)");
  const int32_t nx = int32_t(dims[0]), ny = int32_t(dims[1]), nz = int32_t(dims[2]);
  fio::Array<float, 3> rho({fio::Bounds{1, nx}, fio::Bounds{1, ny}, fio::Bounds{1, nz}});
  for (int32_t k = 1; k <= nz; ++k)
    for (int32_t j = 1; j <= ny; ++j)
      for (int32_t i = 1; i <= nx; ++i) {
        std::string word;
        if (!(in >> word)) return (void)fail(gs, ui, "Error reading the Ascii File in MAP format (data)");
        char* end = nullptr;
        const float x = std::strtof(word.c_str(), &end);
        if (end == word.c_str() || *end != '\0' || !std::isfinite(x))
          return (void)fail(gs, ui, "Error reading the Ascii File in MAP format (data)");
        rho(i, j, k) = x;
      }
  murv::Calc_Rho_Statistics(rho, h.rho_max, h.rho_min, h.rho_average, h.rho_sigma);
  h.bin_file = gs.bin_file;
  h.atm_file = job.atoms_file;
  h.column_pos = job.columns;
  h.list_mode = job.listing_option;
  h.dmin = job.distances[0], h.dmax = job.distances[1], h.dangl = job.distances[2];
  h.synthesis_type = 1;
  h.ngrid = {nx, ny, nz};
  h.limits = {0, 1, 0, 1, 0, 1};
  h.steps = {1.0f / float(nx), 1.0f / float(ny), 1.0f / float(nz)};
  murv::Atom_Site_List none;
  const std::string bin_path = fourier_file_path(gs, gs.bin_file.trimmed());
  // A file name the header has no room for is refused with its name.
  if (const std::string why = fourier::bin_name_fault(h, bin_path); !why.empty()) return (void)fail(gs, ui, why);
  // A binary map name that leads to the grid itself (a link) never replaces it.
  if (const fio::Status st = fio::check_renamed_outputs({path}, {bin_path}); !st.ok())
    return (void)fail(gs, ui, st.message);
  if (!fourier::Write_Fourier_Bin_File(bin_path, h, none, rho, nullptr).ok())
    return (void)fail(gs, ui, "Opening the Binary File");
}

void Read_Fourier_Bin(Fourier_Gui_State& gs, Fourier_Job& job, Fourier_Map_Data& map, NelvinUi& ui,
                      const RunConsole& run, bool peaks) {
  gs.err = 0;
  switch (gs.kind) {
    case file_kind::control:
      if (!is_set(gs.run_done) && run) {
        run(gs, job);
        if (is_set(gs.err)) return;
      }
      gs.bin_file = fourier_bin_name(gs.input_file.trimmed());
      break;
    case file_kind::ascii_map:  // the binary map of the same name is shown
      gs.bin_file = fourier_bin_name(gs.asc_file.trimmed(), true);
      break;
    case file_kind::map_grid:
      gs.bin_file = fourier_bin_name(gs.asc_file.trimmed(), true);
      Read_Fourier_Map_Ascii(gs, job, ui);
      if (is_set(gs.err)) return;
      break;
    default:
      break;
  }
  // A missing map is never created by opening it.
  const std::string path = fourier_file_path(gs, gs.bin_file.trimmed());
  fourier::Fourier_Bin_Reader reader;
  std::error_code ec;
  std::string refused;
  if (!std::filesystem::is_regular_file(path, ec)) {
    refused = fio::unreadable_reason(path);  // nothing is opened: what stands there, or nothing
    if (refused.empty()) refused = "is not a regular file";
  } else if (const fio::Status st = reader.open(path); !st.ok()) {
    refused = fio::failure_reason(st);
  }
  if (!refused.empty()) return (void)fail(gs, ui, "Error opening the binary file (" + refused + ")");
  Fourier_Map_Data next;
  fourier::Fourier_Bin_Map bin;
  if (!reader.read_header(bin).ok() || !reader.read_density(bin).ok() || (peaks && !reader.read_peaks(bin).ok()))
    return (void)fail(gs, ui, header_message(reader.failed_record()));
  next.header = bin.header;
  next.rho = std::move(bin.rho);
  // The map of a control file leaves the job as the user has it: orvast's own grid, S range
  // and peaks belong to the map, and Save writes the job that was read or edited.
  if (gs.kind != file_kind::control) map_to_job(bin.header, bin.atoms, gs, job);
  next.atoms = peaks && bin.header.npeaks > 0 ? std::move(bin.peaks) : std::move(bin.atoms);
  Build_Fourier_Work_Grid(next, &ui);
  map = std::move(next);
  gs.map_shown = mark_true;
  ui.menu_state(command::orvast, gs.kind != file_kind::control);
  for (int c : {command::plot, command::c40021, command::c40011, command::save, command::print}) ui.menu_state(c, true);
}

void Write_Fourier_Ascii_Section(Fourier_Gui_State& gs, const Fourier_Map_Data& map, int32_t view, int32_t layer,
                                 NelvinUi& ui) {
  gs.err = 0;
  const fourier::Fourier_Bin_Header& h = map.header;
  // Axes of the view: horizontal, vertical (0 x, 1 y, 2 z).
  const int hv[3][2] = {{0, 1}, {1, 2}, {2, 0}};
  if (view < 1 || view > 3) return (void)fail(gs, ui, "Opening the Ascii File");
  const int ah = hv[view - 1][0], av = hv[view - 1][1];
  std::string out(h.title.view());
  out += "\nCELL ";
  for (int k = 0; k < 3; ++k) fio::append_f(out, h.cell.cell_len[k], 12, 5);
  for (int k = 0; k < 3; ++k) fio::append_f(out, h.cell.cell_ang[k], 12, 5);
  out += '\n';
  const int32_t nh = h.ngrid[std::size_t(ah)], nv = h.ngrid[std::size_t(av)];
  for (int32_t i = 1; i <= nh + 1; ++i)
    for (int32_t j = 1; j <= nv + 1; ++j) {
      const float x = h.limits[std::size_t(2 * ah)] + float(i - 1) * h.steps[std::size_t(ah)];
      const float y = h.limits[std::size_t(2 * av)] + float(j - 1) * h.steps[std::size_t(av)];
      const float value = view == 1 ? map.work(i, j, layer) : view == 2 ? map.work(layer, i, j) : map.work(j, layer, i);
      fio::append_f(out, x, 10, 4);
      fio::append_f(out, y, 10, 4);
      out += "   ";
      fio::append_f(out, value, 15, 3);
      out += '\n';
    }
  const std::string path = fourier_file_path(gs, gs.asc_file.trimmed());
  if (const fio::Status st = fio::write_file_atomic(path, out); !st.ok())
    fail(gs, ui, "Opening the Ascii File " + path + ": " + fio::failure_reason(st));
}

}  // namespace nelvin
