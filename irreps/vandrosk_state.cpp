// The run's record: its construction and its reset at the start of a run.
#include <algorithm>
#include <iostream>

#include "irreps/vandrosk.h"

namespace vdk {

Irreps_Record::Irreps_Record() : modulus_data(std::size_t(max_gk)), phase_data(std::size_t(max_gk)) {}

void Basis_Work::clear() {
  count = 0;
  std::fill(store.begin(), store.end(), std::complex<float>(0.0f, 0.0f));
  complex_flag.fill(false);
  constants.clear();
  basis_full = constants_full = false;
}

void Vandrosk_State::reset() {
  code = "";
  input_name = "";
  listing_name = "";
  sites_left_out = false;
  file_named = false;
  job = Repr_Analysis_Job{};
  gk = Little_Group_Record{};
  irreps = Irreps_Record{};
  site = Site_Representation_Record{};
  basis.clear();
  bsr = nullptr;
  kv = nullptr;
  con = &std::cout;
}

Vandrosk_State::Vandrosk_State() : con(&std::cout) {}

}  // namespace vdk
