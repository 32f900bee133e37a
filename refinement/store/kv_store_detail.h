// Slot moves of the store: any table seen as (inner, count, outer) with the moving index in the
// middle, so that a slot is `inner` contiguous elements repeated `outer` times.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "refinement/state/kv_limits.h"
#include "runtime/array.h"

namespace kv::store {

template <class T>
struct Slots {
  T* data = nullptr;
  std::size_t inner = 0, count = 0, outer = 0;

  bool has(int32_t slot) const { return data && slot >= 1 && std::size_t(slot) <= count; }
  T* at(std::size_t o, int32_t slot) const { return data + (o * count + std::size_t(slot - 1)) * inner; }
  // Slot `from` copied into slot `to` (1-based).
  void copy(int32_t from, int32_t to) const {
    if (from == to || !has(from) || !has(to)) return;
    for (std::size_t o = 0; o < outer; ++o) std::copy_n(at(o, from), inner, at(o, to));
  }
  // n elements from p on set to the blank, byte for byte where the type allows it: a cleared
  // slot then looks as one the resets clear, padding included (kv_used_slots.h).
  static void blank_range(T* p, std::size_t n) {
    static const T blank{};  // static storage: its padding is zero
    if constexpr (std::is_trivially_copyable_v<T>) {
      for (std::size_t i = 0; i < n; ++i) std::memcpy(static_cast<void*>(p + i), &blank, sizeof(T));
    } else {
      std::fill_n(p, n, blank);
    }
  }
  void clear(int32_t slot) const {
    if (!has(slot)) return;
    for (std::size_t o = 0; o < outer; ++o) blank_range(at(o, slot), inner);
  }
  // Slots k .. last-1 receive k+1 .. last; slot last is cleared.
  void remove(int32_t k, int32_t last) const {
    for (int32_t j = k; j < last; ++j) copy(j + 1, j);
    if (k <= last) clear(last);
  }
  // Slots src .. src+n-1 moved to dst .. dst+n-1 (ranges may overlap: the source is read first).
  void move_range(int32_t src, int32_t dst, int32_t n) const {
    if (n <= 0 || src == dst || !has(src) || !has(dst) || !has(src + n - 1) || !has(dst + n - 1)) return;
    std::vector<T> tmp(std::size_t(n) * inner);
    for (std::size_t o = 0; o < outer; ++o) {
      std::copy_n(at(o, src), tmp.size(), tmp.begin());
      std::copy(tmp.begin(), tmp.end(), at(o, dst));
    }
  }
  void clear_range(int32_t first, int32_t n) const {
    if (n <= 0 || !has(first) || !has(first + n - 1)) return;
    for (std::size_t o = 0; o < outer; ++o) blank_range(at(o, first), std::size_t(n) * inner);
  }
};

// Dimension d of an allocated array (lower bound 1) as the moving index; an unallocated array
// gives an empty view.
template <class T, int R>
Slots<T> slots(fio::Array<T, R>& a, int d) {
  Slots<T> s;
  if (!a.allocated() || a.size() == 0) return s;
  s.data = a.data();
  s.inner = s.outer = 1;
  for (int i = 1; i < d; ++i) s.inner *= std::size_t(a.extent(i));
  s.count = std::size_t(a.extent(d));
  for (int i = d + 1; i <= R; ++i) s.outer *= std::size_t(a.extent(i));
  return s;
}

// Dimension d of a fixed table as the moving index; its lower bound must be 1.
template <class T, int... B>
Slots<T> slots(Fixed<T, B...>& a, int d) {
  using F = Fixed<T, B...>;
  constexpr int R = int(sizeof...(B)) / 2;
  Slots<T> s{a.data(), 1, 0, 1};
  for (int i = 1; i <= R; ++i) {
    const std::size_t e = std::size_t(F::ubound(i) - F::lbound(i) + 1);
    if (i < d) s.inner *= e;
    else if (i == d) s.count = e;
    else s.outer *= e;
  }
  return s;
}

// A vector of records, `inner` records per slot (1 for a plain list).
template <class T>
Slots<T> slots(std::vector<T>& v, std::size_t inner = 1) {
  if (v.empty() || inner == 0) return {};
  return Slots<T>{v.data(), inner, v.size() / inner, 1};
}

}  // namespace kv::store
