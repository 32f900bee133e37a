// Arrays indexed as the library's formulas index them: per-dimension lower bounds, the first
// index running fastest (column-major), bounds-checked when KV_BOUNDS_CHECK is set (debug and
// sanitizer builds). Also a view on the leading block of a matrix, and the three-component
// vector and 3x3 matrix types of the 3-D algebra.
//
// Large arrays of numbers cost what the program touches of them, not their size: their
// storage comes from the system as zero pages that are mapped when first written, so that
// allocating one, or filling it with zeros, writes nothing (a run allocates its arrays for
// the largest job, and a small job touches a few pages of them). A freed block is kept for
// the next array of its size (runtime/mapped_blocks.h), so a new run neither maps it again
// nor faults in the pages it touches again.
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <span>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "runtime/mapped_blocks.h"

#if defined(__unix__) || defined(__APPLE__)
#define KV_ZERO_PAGES 1
#endif
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer watches heap blocks only: every block comes from the heap there.
#undef KV_ZERO_PAGES
#endif

namespace fio {

#ifdef KV_BOUNDS_CHECK
inline constexpr bool bounds_checked = true;
#else
inline constexpr bool bounds_checked = false;
#endif

namespace detail {

// Element types whose value-initialised state is all zero bits.
template <class T>
struct zero_is_default : std::bool_constant<std::is_arithmetic_v<T>> {};
template <class T>
struct zero_is_default<std::complex<T>> : std::is_floating_point<T> {};

template <class T>
bool zero_bits(const T& v) {
  const T z{};
  return std::memcmp(&v, &z, sizeof(T)) == 0;
}

// Blocks of this size and more are mapped from the system as zero pages (sixteen pages: the
// per-reflection arrays of a standard run, 80 KB each, are among them, so a reading of a small
// control file writes none of their pages).
inline constexpr std::size_t Zero_Pages_Threshold = std::size_t(64) << 10;

inline bool mapped_block(std::size_t bytes) {
#ifdef KV_ZERO_PAGES
  return bytes >= Zero_Pages_Threshold;
#else
  (void)bytes;
  return false;
#endif
}

inline void* allocate_zeroed(std::size_t bytes) {
#ifdef KV_ZERO_PAGES
  if (mapped_block(bytes)) return map_zeroed_block(bytes);
#endif
  void* p = std::calloc(bytes == 0 ? 1 : bytes, 1);
  if (!p) throw std::bad_alloc();
  return p;
}

inline void free_zeroed(void* p, [[maybe_unused]] std::size_t bytes) noexcept {
#ifdef KV_ZERO_PAGES
  if (mapped_block(bytes)) return unmap_block(p, bytes);
#endif
  std::free(p);
}

// Zeros a block this allocator gave: a mapped block clears the pages it holds in memory and
// gives the others back, a heap block is cleared.
inline void zero_block(void* p, std::size_t bytes) noexcept {
#ifdef KV_ZERO_PAGES
  if (mapped_block(bytes)) return zero_mapped_block(p, bytes);
#endif
  std::fill_n(static_cast<unsigned char*>(p), bytes, static_cast<unsigned char>(0));
}

// Copies a block this allocator gave over another of the same size.
inline void zero_pages_copy(void* dst, const void* src, std::size_t bytes) noexcept {
#ifdef KV_ZERO_PAGES
  if (mapped_block(bytes)) return copy_mapped_block(dst, src, bytes);
#endif
  std::memcpy(dst, src, bytes);
}

// Storage that comes zeroed: value-initialising an element whose zero state is all zero bits
// writes nothing.
template <class T>
struct Zeroed_Allocator {
  using value_type = T;
  Zeroed_Allocator() = default;
  template <class U>
  Zeroed_Allocator(const Zeroed_Allocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(allocate_zeroed(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { free_zeroed(p, n * sizeof(T)); }
  template <class U, class... A>
  void construct(U* p, A&&... a) {
    if constexpr (sizeof...(A) == 0 && zero_is_default<U>::value) return;  // already zero
    else ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }
  template <class U>
  friend bool operator==(const Zeroed_Allocator&, const Zeroed_Allocator<U>&) noexcept {
    return true;
  }
};

}  // namespace detail

struct Bounds {
  int lo = 1;
  int hi = 0;
  // hi - lo + 1 in wider arithmetic: bounds near the ends of the int range do not overflow.
  int64_t extent64() const { return hi >= lo ? int64_t(hi) - int64_t(lo) + 1 : 0; }
  int extent() const { return int(extent64() > INT32_MAX ? INT32_MAX : extent64()); }
};

template <class T, int R>
class Array {
  static_assert(R >= 1 && R <= 7);

 public:
  Array() = default;
  explicit Array(std::array<Bounds, R> b) { allocate(b); }
  // A copy of a large array of numbers writes only the pages of the source that are not all
  // zero (a record reset by copying a blank writes nothing of its large arrays).
  Array(const Array& o) : lo_(o.lo_), ext_(o.ext_), allocated_(o.allocated_) {
    if constexpr (detail::zero_is_default<T>::value) {
      if (detail::mapped_block(o.size_bytes())) {
        data_.resize(o.data_.size());
        detail::zero_pages_copy(data_.data(), o.data_.data(), o.size_bytes());
        return;
      }
    }
    data_ = o.data_;
  }
  Array& operator=(const Array& o) {
    if (this == &o) return *this;
    if constexpr (detail::zero_is_default<T>::value) {
      if (data_.size() == o.data_.size() && detail::mapped_block(o.size_bytes())) {
        detail::zero_pages_copy(data_.data(), o.data_.data(), o.size_bytes());
        lo_ = o.lo_;
        ext_ = o.ext_;
        allocated_ = o.allocated_;
        return *this;
      }
    }
    data_ = o.data_;
    lo_ = o.lo_;
    ext_ = o.ext_;
    allocated_ = o.allocated_;
    return *this;
  }
  Array(Array&&) noexcept = default;
  Array& operator=(Array&&) noexcept = default;
  ~Array() = default;

  // Allocates with the given bounds; an empty dimension gives an empty array. Elements are
  // value-initialised.
  // Bounds too wide for an int extent, or a size beyond memory, throw std::length_error
  // and leave the array as it was.
  void allocate(std::array<Bounds, R> b) {
    std::size_t n = 1;
    std::array<int, R> lo{}, ext{};
    for (int d = 0; d < R; ++d) {
      const int64_t e = b[std::size_t(d)].extent64();
      if (e > INT32_MAX) throw std::length_error("array dimension too large");
      lo[std::size_t(d)] = b[std::size_t(d)].lo;
      ext[std::size_t(d)] = int(e);
      if (e != 0 && n > std::numeric_limits<std::size_t>::max() / sizeof(T) / std::size_t(e))
        throw std::length_error("array too large");
      n *= std::size_t(e);
    }
    // Fresh storage: elements that are zero bits when value-initialised are not written.
    Storage fresh;
    fresh.resize(n);
    data_.swap(fresh);
    lo_ = lo;
    ext_ = ext;
    allocated_ = true;
  }
  // Lower bounds 1; a zero or negative extent gives an empty dimension.
  void allocate_extents(std::array<int, R> e) {
    std::array<Bounds, R> b;
    for (int d = 0; d < R; ++d) b[d] = Bounds{1, e[d]};
    allocate(b);
  }
  void deallocate() {
    data_.clear();
    data_.shrink_to_fit();
    allocated_ = false;
    lo_.fill(1);
    ext_.fill(0);
  }
  bool allocated() const { return allocated_; }

  template <class... I>
  T& operator()(I... i) {
    static_assert(sizeof...(I) == R, "wrong number of indices");
    return data_[offset({int(i)...})];
  }
  template <class... I>
  const T& operator()(I... i) const {
    static_assert(sizeof...(I) == R, "wrong number of indices");
    return data_[offset({int(i)...})];
  }

  // Dimension d counts from 1.
  int lbound(int d) const { return lo_[dim(d)]; }
  int ubound(int d) const { return int(int64_t(lo_[dim(d)]) + ext_[dim(d)] - 1); }
  int extent(int d) const { return ext_[dim(d)]; }
  std::size_t size() const { return data_.size(); }
  std::size_t size_bytes() const { return data_.size() * sizeof(T); }
  T* data() { return data_.data(); }
  const T* data() const { return data_.data(); }
  std::span<T> flat() { return data_; }
  std::span<const T> flat() const { return data_; }
  void fill(const T& v) {
    if constexpr (detail::zero_is_default<T>::value) {
      if (detail::zero_bits(v) && detail::mapped_block(size_bytes())) {
        detail::zero_block(data_.data(), size_bytes());
        return;
      }
    }
    std::fill(data_.begin(), data_.end(), v);
  }

  // Contiguous run of the first index at the given trailing indices (for R >= 2).
  template <class... I>
  std::span<T> column(I... rest) {
    static_assert(sizeof...(I) == R - 1);
    T* p = &(*this)(lo_[0], rest...);
    return std::span<T>(p, std::size_t(ext_[0]));
  }

 private:
  static std::size_t dim(int d) {
    if (d < 1 || d > R) throw std::out_of_range("array dimension outside 1..rank");
    return std::size_t(d - 1);
  }
  std::size_t offset(std::array<int, R> idx) const {
    std::size_t off = 0, stride = 1;
    for (int d = 0; d < R; ++d) {
      const int64_t k = int64_t(idx[d]) - lo_[d];
      if constexpr (bounds_checked) {
        if (k < 0 || k >= ext_[d]) throw std::out_of_range("array index outside its bounds");
      }
      off += std::size_t(k) * stride;
      stride *= std::size_t(ext_[d]);
    }
    return off;
  }

  using Storage = std::vector<T, detail::Zeroed_Allocator<T>>;
  Storage data_;
  std::array<int, R> lo_{};
  std::array<int, R> ext_{};
  bool allocated_ = false;
};

// The leading rows x cols block of a column-major matrix with leading dimension ld, 1-based.
template <class T>
class MatrixView {
 public:
  MatrixView(T* p, int rows, int cols, int ld) : p_(p), rows_(rows), cols_(cols), ld_(ld) {}
  MatrixView(T* p, int rows, int cols) : MatrixView(p, rows, cols, rows) {}
  // A writable view converts to a read-only one.
  template <class U>
    requires std::is_same_v<const U, T>
  MatrixView(const MatrixView<U>& o) : MatrixView(o.data(), o.rows(), o.cols(), o.ld()) {}
  T& operator()(int i, int j) const {
    if constexpr (bounds_checked) {
      if (i < 1 || i > rows_ || j < 1 || j > cols_) throw std::out_of_range("matrix index outside its bounds");
    }
    return p_[std::size_t(i - 1) + std::size_t(j - 1) * std::size_t(ld_)];
  }
  int rows() const { return rows_; }
  int cols() const { return cols_; }
  int ld() const { return ld_; }
  T* data() const { return p_; }

 private:
  T* p_;
  int rows_, cols_, ld_;
};

// A three-component vector, x, y, z at [0], [1], [2]: a std::array<T, 3> with the vector
// algebra as hidden friends, so that a + b, s * a, dot(a, b) and cross(a, b) are found by
// argument-dependent lookup from any namespace. It is built from three components, {x, y, z},
// or from a std::array<T, 3>, and is one wherever a std::array<T, 3> is expected; its layout
// is the array's (three contiguous components, trivially copyable).
//
// Every operation computes component by component in T, sums in the order x, y, z and
// converts nothing, so an expression gives the same bits as the loop it replaces.
template <class T>
struct Vec3 : std::array<T, 3> {
  using Base = std::array<T, 3>;

  Vec3() = default;
  constexpr Vec3(T x, T y, T z) : Base{x, y, z} {}
  constexpr Vec3(const Base& a) : Base(a) {}
  // Component by component from another component type, as T(x), T(y), T(z).
  template <class U>
  explicit constexpr Vec3(const Vec3<U>& o) : Base{T(o[0]), T(o[1]), T(o[2])} {}

  constexpr Vec3& operator+=(const Vec3& b) {
    for (std::size_t i = 0; i < 3; ++i) (*this)[i] += b[i];
    return *this;
  }
  constexpr Vec3& operator-=(const Vec3& b) {
    for (std::size_t i = 0; i < 3; ++i) (*this)[i] -= b[i];
    return *this;
  }
  constexpr Vec3& operator*=(T s) {
    for (std::size_t i = 0; i < 3; ++i) (*this)[i] *= s;
    return *this;
  }
  constexpr Vec3& operator/=(T s) {
    for (std::size_t i = 0; i < 3; ++i) (*this)[i] /= s;
    return *this;
  }

  friend constexpr Vec3 operator+(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
  friend constexpr Vec3 operator-(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
  friend constexpr Vec3 operator-(const Vec3& a) { return {-a[0], -a[1], -a[2]}; }
  friend constexpr Vec3 operator*(const Vec3& a, T s) { return {a[0] * s, a[1] * s, a[2] * s}; }
  friend constexpr Vec3 operator*(T s, const Vec3& a) { return {s * a[0], s * a[1], s * a[2]}; }
  friend constexpr Vec3 operator/(const Vec3& a, T s) { return {a[0] / s, a[1] / s, a[2] / s}; }
  // a1 b1 + a2 b2 + a3 b3, summed in that order.
  friend constexpr T dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
  friend constexpr Vec3 cross(const Vec3& u, const Vec3& v) {
    return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  }
};

// A 3x3 matrix, 1-based (i, j), stored column by column as binary images lay it out. Its
// products, sums and negation are hidden friends like the vector's.
template <class T>
struct Mat3 {
  std::array<T, 9> a{};

  static constexpr Mat3 identity() {
    Mat3 m;
    m.a = {T(1), T(0), T(0), T(0), T(1), T(0), T(0), T(0), T(1)};
    return m;
  }
  // Built from rows, as matrices are written in the text: {{r1}, {r2}, {r3}}.
  static constexpr Mat3 from_rows(std::array<std::array<T, 3>, 3> r) {
    Mat3 m;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m.a[std::size_t(i + 3 * j)] = r[std::size_t(i)][std::size_t(j)];
    return m;
  }
  // Built from its three columns.
  static constexpr Mat3 from_columns(const std::array<T, 3>& c1, const std::array<T, 3>& c2,
                                     const std::array<T, 3>& c3) {
    Mat3 m;
    for (std::size_t i = 0; i < 3; ++i) {
      m.a[i] = c1[i];
      m.a[3 + i] = c2[i];
      m.a[6 + i] = c3[i];
    }
    return m;
  }
  constexpr T& operator()(int i, int j) { return a[at(i, j)]; }
  constexpr const T& operator()(int i, int j) const { return a[at(i, j)]; }
  friend constexpr bool operator==(const Mat3&, const Mat3&) = default;

  // Row i and column j (1-based) as vectors, read or replaced.
  constexpr Vec3<T> row(int i) const { return {(*this)(i, 1), (*this)(i, 2), (*this)(i, 3)}; }
  constexpr Vec3<T> column(int j) const { return {(*this)(1, j), (*this)(2, j), (*this)(3, j)}; }
  constexpr void set_row(int i, const std::array<T, 3>& v) {
    for (int j = 1; j <= 3; ++j) (*this)(i, j) = v[std::size_t(j - 1)];
  }
  constexpr void set_column(int j, const std::array<T, 3>& v) {
    for (int i = 1; i <= 3; ++i) (*this)(i, j) = v[std::size_t(i - 1)];
  }

  // m . v: component i is m(i, 1) v1 + m(i, 2) v2 + m(i, 3) v3, summed in that order; each
  // element is first converted to the common type (an integer rotation times a real vector
  // gives a real vector, as float(r) * t term by term).
  template <class U>
  friend constexpr Vec3<std::common_type_t<T, U>> operator*(const Mat3& m, const std::array<U, 3>& v) {
    using R = std::common_type_t<T, U>;
    Vec3<R> r{};
    for (int i = 1; i <= 3; ++i)
      r[std::size_t(i - 1)] = R(m(i, 1)) * R(v[0]) + R(m(i, 2)) * R(v[1]) + R(m(i, 3)) * R(v[2]);
    return r;
  }
  // v . m, v a row vector: component j is v1 m(1, j) + v2 m(2, j) + v3 m(3, j), summed in that
  // order, each element first converted to the common type as in m . v.
  template <class U>
  friend constexpr Vec3<std::common_type_t<T, U>> operator*(const std::array<U, 3>& v, const Mat3& m) {
    using R = std::common_type_t<T, U>;
    Vec3<R> r{};
    for (int j = 1; j <= 3; ++j)
      r[std::size_t(j - 1)] = R(v[0]) * R(m(1, j)) + R(v[1]) * R(m(2, j)) + R(v[2]) * R(m(3, j));
    return r;
  }
  // a . b: element (i, j) is a(i, 1) b(1, j) + a(i, 2) b(2, j) + a(i, 3) b(3, j), in that order.
  friend constexpr Mat3 operator*(const Mat3& a, const Mat3& b) {
    Mat3 c;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) c(i, j) = a(i, 1) * b(1, j) + a(i, 2) * b(2, j) + a(i, 3) * b(3, j);
    return c;
  }
  friend constexpr Mat3 operator+(const Mat3& a, const Mat3& b) {
    Mat3 c;
    for (std::size_t k = 0; k < 9; ++k) c.a[k] = a.a[k] + b.a[k];
    return c;
  }
  friend constexpr Mat3 operator-(const Mat3& a, const Mat3& b) {
    Mat3 c;
    for (std::size_t k = 0; k < 9; ++k) c.a[k] = a.a[k] - b.a[k];
    return c;
  }
  friend constexpr Mat3 operator-(const Mat3& a) {
    Mat3 c;
    for (std::size_t k = 0; k < 9; ++k) c.a[k] = -a.a[k];
    return c;
  }
  // Every element times s.
  friend constexpr Mat3 operator*(const Mat3& a, T s) {
    Mat3 c;
    for (std::size_t k = 0; k < 9; ++k) c.a[k] = a.a[k] * s;
    return c;
  }
  friend constexpr Mat3 operator*(T s, const Mat3& a) {
    Mat3 c;
    for (std::size_t k = 0; k < 9; ++k) c.a[k] = s * a.a[k];
    return c;
  }
  friend constexpr Mat3 operator/(const Mat3& a, T s) {
    Mat3 c;
    for (std::size_t k = 0; k < 9; ++k) c.a[k] = a.a[k] / s;
    return c;
  }

 private:
  static constexpr std::size_t at(int i, int j) {
    if constexpr (bounds_checked) {
      if (i < 1 || i > 3 || j < 1 || j > 3) throw std::out_of_range("matrix index outside 1..3");
    }
    return std::size_t((i - 1) + 3 * (j - 1));
  }
};

template <class T>
constexpr Mat3<T> transposed(const Mat3<T>& m) {
  Mat3<T> t;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) t(i, j) = m(j, i);
  return t;
}

using Mat3i = Mat3<int32_t>;
using Mat3f = Mat3<float>;
using Mat3d = Mat3<double>;

}  // namespace fio

// A vector unpacks like the array it is: auto [x, y, z] = v.
template <class T>
struct std::tuple_size<fio::Vec3<T>> : std::integral_constant<std::size_t, 3> {};
template <std::size_t I, class T>
struct std::tuple_element<I, fio::Vec3<T>> {
  using type = T;
};
