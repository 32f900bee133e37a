// The density read from a maximum-entropy file in place of a synthesis. The file stores Fa x Fb
// x Fc points from the origin corner; when its upper limits cover only part of the cell, the
// grid is that many times larger and is completed by placing each stored value at its images
// under the space group (the file's own values and the first image to arrive win).
#include <array>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "density_maps/orvast.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_density_maps.h"
#include "runtime/format.h"
#include "runtime/line_reader.h"
#include "runtime/numeric.h"

namespace orvast {

namespace {

constexpr int32_t max_orbit = 192;
constexpr float min_upper_limit = 1.0f / 1048576.0f;  // a multiplier of at most 2^20 per axis

struct MemHeader {
  std::array<int32_t, 3> stored{};  // Fa, Fb, Fc
  std::array<float, 6> limits{};    // Xmin, Xmax, Ymin, Ymax, Zmin, Zmax
};

class MemReader {
 public:
  explicit MemReader(Orvast_State& s) : s_(s), name_(s.ins.Mem_File.trim()) {}

  void run() {
    if (!r_.open(name_)) {
      // The reason of this open: the file may read well when it is looked at again.
      const std::string cause = r_.failure_cause();
      return fail_missing(s_, cause.empty() ? "File with Maximum Entropy Density doesn't exist!" : cause, name_);
    }
    MemHeader h;
    if (!read_header(h)) return;
    std::array<int32_t, 3> mult{1, 1, 1};
    const bool complete = h.limits[1] < 1.0f || h.limits[3] < 1.0f || h.limits[5] < 1.0f;
    if (complete)
      for (std::size_t d = 0; d < 3; ++d) {
        if (h.limits[2 * d + 1] < min_upper_limit) return error("Grid of the density file too large", 3 + int32_t(d));
        mult[d] = fio::nint(1.0f / h.limits[2 * d + 1]);
      }
    Rho_Grid& g = s_.grid;
    const int64_t nx = int64_t(mult[0]) * h.stored[0], ny = int64_t(mult[1]) * h.stored[1],
                  nz = int64_t(mult[2]) * h.stored[2];
    if (nx > INT32_MAX || ny > INT32_MAX || nz > INT32_MAX) return error("Grid of the density file too large", 2);
    g.Nx = int32_t(nx), g.Ny = int32_t(ny), g.Nz = int32_t(nz);
    g.Xmin = h.limits[0], g.Ymin = h.limits[2], g.Zmin = h.limits[4];
    g.Xmax = complete ? 1.0f : h.limits[1], g.Ymax = complete ? 1.0f : h.limits[3];
    g.Zmax = complete ? 1.0f : h.limits[5];
    g.Dx = 1.0f / float(g.Nx), g.Dy = 1.0f / float(g.Ny), g.Dz = 1.0f / float(g.Nz);
    if (!allocate(g)) return;
    if (!read_values(h)) return;
    if (complete) complete_by_symmetry(h);
    murv::Calc_Rho_Statistics(g.Rho, g.Rho_Max, g.Rho_Min, g.Rho_Average, g.Rho_Sigma);
  }

 private:
  void error(std::string_view text, int32_t line) { fail_at_line(s_, text, name_, line); }

  // A record read with its format; false after an error.
  template <class... T>
  bool read(std::string_view fmt, T&... targets) {
    const fio::Status st = fio::read(r_, fmt, targets...);
    if (st.ok()) return true;
    if (st.end_of_file())
      fail_missing(s_, "The Maximum Entropy density file ends too early", name_);
    else
      error("Reading the Maximum Entropy density file", int32_t(r_.line_number()));
    return false;
  }

  bool read_header(MemHeader& h) {
    std::string comment;
    if (!r_.next(comment)) return fail_missing(s_, "The Maximum Entropy density file ends too early", name_), false;
    if (!read("(3i4)", h.stored[0], h.stored[1], h.stored[2])) return false;
    for (std::size_t d = 0; d < 3; ++d)
      if (!read("(2f6.3)", h.limits[2 * d], h.limits[2 * d + 1])) return false;
    for (int32_t v : h.stored)
      if (v <= 0) return error("The grid sizes of the density file must be above 0", 2), false;
    for (std::size_t d = 0; d < 3; ++d)
      if (!(h.limits[2 * d + 1] > 0.0f)) return error("The upper limits of the density file must be above 0", 3 + int32_t(d)), false;
    return true;
  }

  bool allocate(Rho_Grid& g) {
    g.Rho.deallocate();
    try {
      g.Rho.allocate({fio::Bounds{1, g.Nx}, fio::Bounds{1, g.Ny}, fio::Bounds{1, g.Nz}});
      mark_.assign(g.Rho.size(), 0);
    } catch (const std::exception&) {
      mark_.clear();
      fail(s_, "Allocating memory for RHO array");
      return false;
    }
    g.Rho.fill(0.0f);
    return true;
  }

  std::size_t offset(int32_t i, int32_t j, int32_t k) const {
    const Rho_Grid& g = s_.grid;
    return std::size_t(int64_t(i - 1) + int64_t(g.Nx) * (int64_t(j - 1) + int64_t(g.Ny) * (k - 1)));
  }

  bool read_values(const MemHeader& h) {
    std::string comment;
    if (!r_.next(comment)) return fail_missing(s_, "The Maximum Entropy density file ends too early", name_), false;
    std::vector<float> v(std::size_t(int64_t(h.stored[0]) * h.stored[1] * h.stored[2]));
    if (!read("(8f10.3)", v)) return false;
    std::size_t n = 0;
    for (int32_t k = 1; k <= h.stored[2]; ++k)
      for (int32_t j = 1; j <= h.stored[1]; ++j)
        for (int32_t i = 1; i <= h.stored[0]; ++i, ++n) {
          s_.grid.Rho(i, j, k) = v[n];
          mark_[offset(i, j, k)] = 1;
        }
    return true;
  }

  // Grid index of a coordinate in [0, 1): nint(x/step) + 1, an index N + 1 wrapping to 1.
  static int32_t grid_index(float x, float step, int32_t n) {
    const int32_t i = fio::nint(x / step) + 1;
    return i == n + 1 ? 1 : i;
  }

  void complete_by_symmetry(const MemHeader& h) {
    Rho_Grid& g = s_.grid;
    std::array<murv::Vec3f, max_orbit> orbit{};
    for (int32_t i = 1; i <= h.stored[0]; ++i)
      for (int32_t j = 1; j <= h.stored[1]; ++j)
        for (int32_t k = 1; k <= h.stored[2]; ++k) {
          const murv::Vec3f x{float(i - 1) * g.Dx, float(j - 1) * g.Dy, float(k - 1) * g.Dz};
          int32_t m = 0;
          murv::get_orbit(x, s_.ins.SpG, m, orbit);
          for (int32_t o = 1; o < m; ++o) {
            const murv::Vec3f& y = orbit[std::size_t(o)];
            const int32_t ii = grid_index(y[0], g.Dx, g.Nx), jj = grid_index(y[1], g.Dy, g.Ny),
                          kk = grid_index(y[2], g.Dz, g.Nz);
            if (ii < 1 || ii > g.Nx || jj < 1 || jj > g.Ny || kk < 1 || kk > g.Nz) continue;
            const std::size_t at = offset(ii, jj, kk);
            if (mark_[at] != 0) continue;
            mark_[at] = 1;
            g.Rho(ii, jj, kk) = g.Rho(i, j, k);
          }
        }
  }

  Orvast_State& s_;
  std::string name_;
  fio::LineReader r_;
  std::vector<std::uint8_t> mark_;
};

}  // namespace

void Read_MEM_Density(Orvast_State& s) {
  s.err = 0;
  MemReader(s).run();
}

}  // namespace orvast
