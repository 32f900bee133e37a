// The program's single state instance.
#include <iostream>

#include "irreps/vandrosk.h"

namespace vdk {

Irreps_Record::Irreps_Record() : modulus_data(std::size_t(max_gk)), phase_data(std::size_t(max_gk)) {}

void Vandrosk_State::reset() {
  code = "";
  input_name = "";
  listing_name = "";
  job = Repr_Analysis_Job{};
  gk = Little_Group_Record{};
  irreps = Irreps_Record{};
  bsr = nullptr;
  kv = nullptr;
  con = &std::cout;
}

Vandrosk_State& state() {
  static Vandrosk_State s = [] {
    Vandrosk_State v;
    v.con = &std::cout;
    return v;
  }();
  return s;
}

}  // namespace vdk
