// What the shell calls in the other parts of the program, as one table of bindable
// routines (services_list.inc), each bound to its real routine by bind_program_services.
// An unbound entry records its call with its arguments and returns zero (tests).
#pragma once

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "kit/front_items/drawing.h"  // the mouse events of the plot window's procedures

namespace tvm {

class Surface;  // the plot's drawing surface (classic_plot/drawing/surface.h)

namespace detail {
// Calls of stand-ins, in order: "name(arg, arg)".
std::vector<std::string>& stand_in_calls();

inline void put_argument(std::ostringstream& os, const std::string& s) { os << '"' << s << '"'; }
inline void put_argument(std::ostringstream& os, bool b) { os << (b ? "true" : "false"); }
// A surface by its kit handle; a mouse event by its code, press and drag end.
void put_argument(std::ostringstream& os, const Surface& s);
inline void put_argument(std::ostringstream& os, const kit::items::MouseEvent& e) {
  os << "event " << e.code << " at " << e.x << "," << e.y << " to " << e.end_x << "," << e.end_y;
}
template <class T>
  requires std::is_arithmetic_v<T>
inline void put_argument(std::ostringstream& os, T v) {
  os << v;
}
inline void put_argument(std::ostringstream& os, const std::vector<int32_t>& v) {
  os << '[';
  for (std::size_t i = 0; i < v.size(); ++i) os << (i ? ", " : "") << v[i];
  os << ']';
}
inline void put_argument(std::ostringstream& os, const std::vector<std::string>& v) {
  os << '[';
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i) os << ", ";
    put_argument(os, v[i]);
  }
  os << ']';
}
}  // namespace detail

template <class Signature>
class Service;

// One bindable routine: a stand-in until bind() gives it its real one.
template <class R, class... A>
class Service<R(A...)> {
 public:
  explicit Service(const char* name) : name_(name) { make_stand_in(); }
  R operator()(A... args) const { return fn_(std::forward<A>(args)...); }
  void bind(std::function<R(A...)> fn) {
    fn_ = std::move(fn);
    stand_in_ = false;
  }
  void make_stand_in() {
    const char* name = name_;
    fn_ = [name](A... args) -> R {
      std::ostringstream os;
      os << name << '(';
      bool first = true;
      ((os << (first ? "" : ", "), detail::put_argument(os, args), first = false), ...);
      os << ')';
      detail::stand_in_calls().push_back(os.str());
      if constexpr (!std::is_void_v<R>) return R{};
    };
    stand_in_ = true;
  }
  bool stand_in() const { return stand_in_; }
  const char* name() const { return name_; }

 private:
  const char* name_;
  std::function<R(A...)> fn_;
  bool stand_in_ = true;
};

struct Services {
#define TVM_SERVICE(name, result, params) Service<result params> name{#name};
#include "classic_plot/shell/services_list.inc"
#undef TVM_SERVICE
};

Services& services();
// Every entry back to its stand-in, and the call record cleared (tests).
void bind_stand_ins();
// The binding the program runs with: the stand-ins, then every real routine that exists.
void bind_program_services();
// The entries still bound to stand-ins, in table order.
std::vector<std::string> stand_ins_bound();
// The stand-ins' calls since the last clear.
const std::vector<std::string>& stand_in_calls();
void clear_stand_in_calls();

}  // namespace tvm
