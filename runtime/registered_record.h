// The single instance of a record with its registration in the state registry.
#pragma once

#include "runtime/state_registry.h"

namespace fio {

// The single instance of a record T, made on first use, with its registration: a static
// `const fio::Registered_Record<T> record{"name", scope};` registers it, and `record()` is the
// instance. The registry's reset calls T's reset(), or puts back a blank T when T has none.
template <class T>
class Registered_Record {
 public:
  Registered_Record(const char* name, State_Scope scope) : registration_(name, scope, &reset) {}
  T& operator()() const { return instance(); }
  static T& instance() {
    static T record;
    return record;
  }

 private:
  static void reset() {
    if constexpr (requires(T& t) { t.reset(); }) instance().reset();
    else instance() = T{};
  }
  Registered_State registration_;
};

}  // namespace fio
