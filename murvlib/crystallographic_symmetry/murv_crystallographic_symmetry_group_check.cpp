// The test that a built operator list is a group: every operator once, closed under products
// modulo whole cell translations, with an order that the centring and the centre allow. The
// operators are keyed by integers (rotation entries, translations in 1/2520 of the cell, a
// multiple of every denominator up to 10 and of 12 and 24), so that the products and their
// look-ups are exact and cheap; translations off that grid are compared within the module's
// tolerance instead.
#include <algorithm>
#include <cmath>

#include "murvlib/crystallographic_symmetry/murv_crystallographic_symmetry_detail.h"

namespace murv::symdetail {

namespace {

constexpr int32_t grid = 2520;

// An operator as integers: the nine rotation entries, then the translation on the grid.
struct OpKey {
  std::array<int32_t, 12> v;  // filled by key_of or key_product before use
  bool operator==(const OpKey&) const = default;
};

bool key_of(const Sym_Op& op, OpKey& k) {
  for (std::size_t i = 0; i < 9; ++i) k.v[i] = op.rotation.a[i];
  for (std::size_t i = 0; i < 3; ++i) {
    const double x = double(op.translation[i]) * grid;
    const double n = std::nearbyint(x);
    if (std::fabs(x - n) > 0.01) return false;
    k.v[9 + i] = fio::modulo(int32_t(std::fmod(n, double(grid))), grid);
  }
  return true;
}

// a·b (b first) on keys, translation reduced into the cell.
OpKey key_product(const OpKey& a, const OpKey& b) {
  OpKey p;
  // Rotations are stored column by column: entry (i, j) at (j - 1) * 3 + i - 1.
  auto at = [](const OpKey& k, int i, int j) { return k.v[std::size_t((j - 1) * 3 + i - 1)]; };
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      p.v[std::size_t((j - 1) * 3 + i - 1)] = at(a, i, 1) * at(b, 1, j) + at(a, i, 2) * at(b, 2, j) + at(a, i, 3) * at(b, 3, j);
  for (int i = 1; i <= 3; ++i) {
    const int64_t t = int64_t(at(a, i, 1)) * b.v[9] + int64_t(at(a, i, 2)) * b.v[10] + int64_t(at(a, i, 3)) * b.v[11] +
                      a.v[std::size_t(8 + i)];
    p.v[std::size_t(8 + i)] = int32_t(((t % grid) + grid) % grid);
  }
  return p;
}

// Open addressing over 512 slots holding indices into the caller's keys: room for the 192
// operators of a record at most, and little to clear per call.
class KeySet {
 public:
  explicit KeySet(std::span<const OpKey> keys) : keys_(keys) { slots_.fill(empty); }
  bool insert(std::size_t index) {
    const OpKey& k = keys_[index];
    for (std::size_t s = slot(k);; s = (s + 1) & mask) {
      if (slots_[s] == empty) {
        slots_[s] = uint16_t(index);
        return true;
      }
      if (keys_[slots_[s]] == k) return false;
    }
  }
  bool contains(const OpKey& k) const {
    for (std::size_t s = slot(k);; s = (s + 1) & mask) {
      if (slots_[s] == empty) return false;
      if (keys_[slots_[s]] == k) return true;
    }
  }

 private:
  static constexpr std::size_t size = 512, mask = size - 1;
  static constexpr uint16_t empty = 0xffff;
  static std::size_t slot(const OpKey& k) {
    uint64_t h = 0;
    for (int32_t x : k.v) h = (h + uint64_t(uint32_t(x))) * 0x9e3779b97f4a7c15ull;
    return std::size_t(h >> 55) & mask;
  }
  std::span<const OpKey> keys_;
  std::array<uint16_t, size> slots_;
};

bool same_mod_cells(const Sym_Op& a, const Sym_Op& b) {
  if (!(a.rotation == b.rotation)) return false;
  for (std::size_t i = 0; i < 3; ++i) {
    const float d = a.translation[i] - b.translation[i];
    if (std::fabs(d - std::nearbyint(d)) > eps_sym) return false;
  }
  return true;
}

// The same test in floating point, for translations off the grid.
bool closed_by_tolerance(std::span<const Sym_Op> ops, std::span<const Sym_Op> generators) {
  for (std::size_t i = 0; i < ops.size(); ++i)
    for (std::size_t j = i + 1; j < ops.size(); ++j)
      if (same_mod_cells(ops[i], ops[j])) return false;
  for (const Sym_Op& g : generators)
    for (const Sym_Op& s : ops) {
      const Sym_Op p = product_symop(g, s);
      if (std::none_of(ops.begin(), ops.end(), [&](const Sym_Op& o) { return same_mod_cells(o, p); })) return false;
    }
  return true;
}

}  // namespace

bool is_closed_group(std::span<const Sym_Op> ops, std::span<const Sym_Op> generators) {
  constexpr std::size_t room = 256;
  if (ops.empty() || ops.size() > room) return false;
  std::array<OpKey, room> keys;
  const std::span<const OpKey> used(keys.data(), ops.size());
  KeySet set(used);
  for (std::size_t i = 0; i < ops.size(); ++i) {
    if (!key_of(ops[i], keys[i])) return closed_by_tolerance(ops, generators);
    if (!set.insert(i)) return false;  // an operator twice
  }
  const OpKey identity{{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}};
  if (!set.contains(identity)) return false;
  for (const Sym_Op& g : generators) {
    OpKey gk;
    if (!key_of(g, gk)) return closed_by_tolerance(ops, generators);
    for (const OpKey& s : used)
      if (!set.contains(key_product(gk, s))) return false;
  }
  return true;
}

// In a group the operators with the identity rotation are its translations modulo whole cells
// and every rotation occurs as often as they do: their count must be the number of lattice
// points, and the count of rotations a point group order.
bool group_order_fits(std::span<const Sym_Op> ops, int32_t lattice_points, bool centric) {
  static constexpr std::array<int32_t, 10> orders{1, 2, 3, 4, 6, 8, 12, 16, 24, 48};
  const int32_t m = int32_t(ops.size());
  if (lattice_points < 1 || m % lattice_points != 0) return false;
  const int32_t q = m / lattice_points;
  if (std::find(orders.begin(), orders.end(), q) == orders.end()) return false;
  if (centric && q % 2 != 0) return false;
  const auto translations = std::count_if(ops.begin(), ops.end(), [](const Sym_Op& o) { return is_identity(o.rotation); });
  return translations == lattice_points;
}

}  // namespace murv::symdetail
