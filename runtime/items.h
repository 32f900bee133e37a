// Typed items of formatted and list-directed transfers. Writers take a flat list of output
// items (an array contributes its elements in storage order); readers a flat list of targets.
// The item's type matters: real(4) and real(8) edit differently, and a text is transferred at
// its declared width (an FStr<N> always as N characters).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "runtime/array.h"
#include "runtime/fstr.h"

namespace fio {

// A logical value (.true./.false.).
struct Logical {
  bool v = false;
  constexpr Logical() = default;
  constexpr Logical(bool b) : v(b) {}
  constexpr operator bool() const { return v; }
};

enum class ItemKind : uint8_t { Int, Real4, Real8, Logical, Char };

// The type of an item or target as the runtime's messages name it.
constexpr const char* kind_name(ItemKind k) {
  switch (k) {
    case ItemKind::Int: return "INTEGER";
    case ItemKind::Real4:
    case ItemKind::Real8: return "REAL";
    case ItemKind::Logical: return "LOGICAL";
    case ItemKind::Char: return "CHARACTER";
  }
  return "?";
}

struct OutItem {
  ItemKind kind = ItemKind::Int;
  int32_t i = 0;
  float f = 0.0f;
  double d = 0.0;
  bool l = false;
  std::string_view s;  // characters, at the item's declared width
};

struct InTarget {
  ItemKind kind = ItemKind::Int;
  void* p = nullptr;       // int32_t*, float*, double*, bool* or char*
  std::size_t width = 0;   // characters, for Char
  void set_int(int32_t v) const { *static_cast<int32_t*>(p) = v; }
  void set_real4(float v) const { *static_cast<float*>(p) = v; }
  void set_real8(double v) const { *static_cast<double*>(p) = v; }
  void set_logical(bool v) const { *static_cast<bool*>(p) = v; }
  CharSpan chars() const { return CharSpan(static_cast<char*>(p), width); }
};

using OutItems = std::vector<OutItem>;
using InTargets = std::vector<InTarget>;

// ---- building output items -----------------------------------------------------------

inline void add_item(OutItems& v, int32_t x) { v.push_back({ItemKind::Int, x, 0, 0, false, {}}); }
inline void add_item(OutItems& v, float x) { v.push_back({ItemKind::Real4, 0, x, 0, false, {}}); }
inline void add_item(OutItems& v, double x) { v.push_back({ItemKind::Real8, 0, 0, x, false, {}}); }
inline void add_item(OutItems& v, Logical x) { v.push_back({ItemKind::Logical, 0, 0, 0, x.v, {}}); }
inline void add_item(OutItems& v, bool x) { v.push_back({ItemKind::Logical, 0, 0, 0, x, {}}); }
inline void add_item(OutItems& v, std::string_view x) { v.push_back({ItemKind::Char, 0, 0, 0, false, x}); }
inline void add_item(OutItems& v, const std::string& x) { add_item(v, std::string_view(x)); }
inline void add_item(OutItems& v, const char* x) { add_item(v, std::string_view(x)); }
// A single char is a text of one character (not a small integer).
inline void add_item(OutItems& v, const char& x) { add_item(v, std::string_view(&x, 1)); }
inline void add_item(OutItems& v, const CharSpan& x) { add_item(v, x.view()); }
template <std::size_t N>
inline void add_item(OutItems& v, const FStr<N>& x) { add_item(v, x.view()); }
template <class T>
inline void add_item(OutItems& v, std::span<T> xs) { for (const auto& x : xs) add_item(v, x); }
template <class T>
inline void add_item(OutItems& v, const std::vector<T>& xs) { for (const auto& x : xs) add_item(v, x); }
template <class T, std::size_t N>
inline void add_item(OutItems& v, const std::array<T, N>& xs) { for (const auto& x : xs) add_item(v, x); }
template <class T, int R>
inline void add_item(OutItems& v, const Array<T, R>& xs) { for (const auto& x : xs.flat()) add_item(v, x); }
template <class T>
inline void add_item(OutItems& v, const Mat3<T>& m) { for (const auto& x : m.a) add_item(v, x); }
// A plain char array holding a string literal: its characters without the terminating NUL.
template <std::size_t N>
inline void add_item(OutItems& v, const char (&x)[N]) { add_item(v, std::string_view(x, N - 1)); }

// Items gathered in a loop: Items items; for (...) items << h(i) << f(i); then
// write(os, fmt, items). A list of items passed to a writer expands to its elements.
// Numbers are copied; a text item refers to its characters, so a text that owns them
// (std::string, FStr, arrays of them) must be a variable that outlives the list: a
// temporary one does not compile.
using Items = OutItems;
namespace detail {
template <class T>
struct owns_text : std::false_type {};
template <>
struct owns_text<char> : std::true_type {};
template <class C, class A>
struct owns_text<std::basic_string<char, C, A>> : std::true_type {};
template <std::size_t N>
struct owns_text<FStr<N>> : std::true_type {};
template <class U, class A>
struct owns_text<std::vector<U, A>> : owns_text<U> {};
template <class U, std::size_t N>
struct owns_text<std::array<U, N>> : owns_text<U> {};
template <class U, int R>
struct owns_text<Array<U, R>> : owns_text<U> {};
}  // namespace detail
template <class T>
inline OutItems& operator<<(OutItems& v, T&& x) {
  using U = std::remove_cvref_t<T>;
  static_assert(std::is_lvalue_reference_v<T> || !detail::owns_text<U>::value,
                "a text item must outlive the item list: pass a variable, not a temporary");
  if constexpr (std::is_same_v<U, OutItem>) v.push_back(x);
  else if constexpr (std::is_same_v<U, OutItems>) v.insert(v.end(), x.begin(), x.end());
  else add_item(v, x);
  return v;
}

// ---- building read targets -----------------------------------------------------------

inline void add_target(InTargets& v, int32_t& x) { v.push_back({ItemKind::Int, &x, 0}); }
inline void add_target(InTargets& v, float& x) { v.push_back({ItemKind::Real4, &x, 0}); }
inline void add_target(InTargets& v, double& x) { v.push_back({ItemKind::Real8, &x, 0}); }
inline void add_target(InTargets& v, bool& x) { v.push_back({ItemKind::Logical, &x, 0}); }
inline void add_target(InTargets& v, Logical& x) { v.push_back({ItemKind::Logical, &x.v, 0}); }
inline void add_target(InTargets& v, CharSpan x) { v.push_back({ItemKind::Char, x.data(), x.size()}); }
inline void add_target(InTargets& v, char& x) { v.push_back({ItemKind::Char, &x, 1}); }
template <std::size_t N>
inline void add_target(InTargets& v, FStr<N>& x) { v.push_back({ItemKind::Char, x.data(), N}); }
template <class T>
inline void add_target(InTargets& v, std::span<T> xs) { for (auto& x : xs) add_target(v, x); }
template <class T>
inline void add_target(InTargets& v, std::vector<T>& xs) { for (auto& x : xs) add_target(v, x); }
template <class T, std::size_t N>
inline void add_target(InTargets& v, std::array<T, N>& xs) { for (auto& x : xs) add_target(v, x); }
template <class T, int R>
inline void add_target(InTargets& v, Array<T, R>& xs) { for (auto& x : xs.flat()) add_target(v, x); }
template <class T>
inline void add_target(InTargets& v, Mat3<T>& m) { for (auto& x : m.a) add_target(v, x); }

// Targets gathered in a loop: Targets t; for (...) t << x(i); then read(rec, fmt, t).
// Only variables (and character windows) can be targets, never temporaries.
using Targets = InTargets;
template <class T>
inline InTargets& operator<<(InTargets& v, T& x) {
  if constexpr (std::is_same_v<std::remove_const_t<T>, InTarget>) v.push_back(x);
  else if constexpr (std::is_same_v<std::remove_const_t<T>, InTargets>) v.insert(v.end(), x.begin(), x.end());
  else add_target(v, x);
  return v;
}
inline InTargets& operator<<(InTargets& v, CharSpan x) {
  add_target(v, x);
  return v;
}

template <class... R>
inline InTargets make_targets(R&&... r) {
  InTargets v;
  v.reserve(sizeof...(R));
  (add_target(v, r), ...);
  return v;
}

namespace detail {
template <class T>
void add_any(OutItems& v, const T& x) {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<U, OutItem>) {
    v.push_back(x);
  } else if constexpr (std::is_same_v<U, OutItems> || std::is_same_v<U, std::span<const OutItem>> ||
                       std::is_same_v<U, std::span<OutItem>>) {
    v.insert(v.end(), x.begin(), x.end());
  } else {
    add_item(v, x);
  }
}
template <class T>
void add_any_target(InTargets& v, T&& x) {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<U, InTarget>) {
    v.push_back(x);
  } else if constexpr (std::is_same_v<U, InTargets> || std::is_same_v<U, std::span<const InTarget>> ||
                       std::is_same_v<U, std::span<InTarget>>) {
    v.insert(v.end(), x.begin(), x.end());
  } else {
    add_target(v, x);
  }
}
// Items of one statement: values, OutItem lists and spans of them may be mixed.
template <class... A>
OutItems collect(const A&... a) {
  OutItems v;
  v.reserve(sizeof...(A));
  (add_any(v, a), ...);
  return v;
}
// Targets of one statement: values, arrays and target lists or spans of them may be mixed.
template <class... R>
InTargets collect_targets(R&&... r) {
  InTargets v;
  v.reserve(sizeof...(R));
  (add_any_target(v, std::forward<R>(r)), ...);
  return v;
}

// Whether an argument of a write is one item (one OutItem): then a statement's items fit a
// fixed array, and the common writes of a handful of values allocate nothing.
template <class T>
struct is_fstr : std::false_type {};
template <std::size_t N>
struct is_fstr<FStr<N>> : std::true_type {};

template <class T>
struct is_scalar_item
    : std::bool_constant<std::is_same_v<T, int32_t> || std::is_same_v<T, float> || std::is_same_v<T, double> ||
                         std::is_same_v<T, bool> || std::is_same_v<T, Logical> || std::is_same_v<T, char> ||
                         std::is_same_v<T, std::string_view> || std::is_same_v<T, std::string> ||
                         std::is_same_v<T, const char*> || std::is_same_v<T, char*> ||
                         std::is_same_v<T, CharSpan>> {};
template <std::size_t N>
struct is_scalar_item<FStr<N>> : std::true_type {};
template <std::size_t N>
struct is_scalar_item<char[N]> : std::true_type {};
template <class... A>
inline constexpr bool all_scalar_items = (is_scalar_item<std::remove_cvref_t<A>>::value && ...);

// The item add_item makes of a scalar argument.
template <class T>
OutItem item_of(const T& x) {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<U, int32_t>) return {ItemKind::Int, x, 0, 0, false, {}};
  else if constexpr (std::is_same_v<U, float>) return {ItemKind::Real4, 0, x, 0, false, {}};
  else if constexpr (std::is_same_v<U, double>) return {ItemKind::Real8, 0, 0, x, false, {}};
  else if constexpr (std::is_same_v<U, bool>) return {ItemKind::Logical, 0, 0, 0, x, {}};
  else if constexpr (std::is_same_v<U, Logical>) return {ItemKind::Logical, 0, 0, 0, x.v, {}};
  else if constexpr (std::is_same_v<U, char>) return {ItemKind::Char, 0, 0, 0, false, std::string_view(&x, 1)};
  else if constexpr (std::is_array_v<U>) return {ItemKind::Char, 0, 0, 0, false, std::string_view(x, std::extent_v<U> - 1)};
  else if constexpr (std::is_same_v<U, CharSpan> || is_fstr<U>::value) return {ItemKind::Char, 0, 0, 0, false, x.view()};
  else return {ItemKind::Char, 0, 0, 0, false, std::string_view(x)};
}

// The items of one write statement: a fixed array when every argument is one item, else
// the gathered list.
template <class... A>
auto statement_items(const A&... a) {
  if constexpr (all_scalar_items<A...>) return std::array<OutItem, sizeof...(A)>{item_of(a)...};
  else return collect(a...);
}

// Whether a target is one scalar (one InTarget): then a statement's targets fit a fixed
// array, and the common reads with a handful of variables allocate nothing.
template <class T>
struct is_scalar_target
    : std::bool_constant<std::is_same_v<T, int32_t> || std::is_same_v<T, float> || std::is_same_v<T, double> ||
                         std::is_same_v<T, bool> || std::is_same_v<T, Logical> || std::is_same_v<T, char> ||
                         std::is_same_v<T, CharSpan>> {};
template <std::size_t N>
struct is_scalar_target<FStr<N>> : std::true_type {};
template <class... R>
inline constexpr bool all_scalar_targets = (is_scalar_target<std::remove_cvref_t<R>>::value && ...);

inline InTarget target_of(int32_t& x) { return {ItemKind::Int, &x, 0}; }
inline InTarget target_of(float& x) { return {ItemKind::Real4, &x, 0}; }
inline InTarget target_of(double& x) { return {ItemKind::Real8, &x, 0}; }
inline InTarget target_of(bool& x) { return {ItemKind::Logical, &x, 0}; }
inline InTarget target_of(Logical& x) { return {ItemKind::Logical, &x.v, 0}; }
inline InTarget target_of(CharSpan x) { return {ItemKind::Char, x.data(), x.size()}; }
inline InTarget target_of(char& x) { return {ItemKind::Char, &x, 1}; }
template <std::size_t N>
inline InTarget target_of(FStr<N>& x) { return {ItemKind::Char, x.data(), N}; }

template <class... R>
std::array<InTarget, sizeof...(R)> scalar_targets(R&&... r) {
  return {target_of(r)...};
}
}  // namespace detail

}  // namespace fio
