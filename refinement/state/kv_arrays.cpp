// The refinement arrays' order of release, the spare storage two of them keep when they are
// released, and the release itself.
#include "refinement/state/kv_arrays.h"

#include <iterator>
#include <utility>

namespace kv {

fio::Array<fio::FStr<60>, 2>& spare_extra_info() {
  static fio::Array<fio::FStr<60>, 2> a;
  return a;
}
fio::Array<int8_t, 2>& spare_phase_codes() {
  static fio::Array<int8_t, 2> a;
  return a;
}

namespace {

template <class T, int R>
void keep_as_spare(fio::Array<T, R>& a, fio::Array<T, R>& spare) {
  spare = std::move(a);
  a.deallocate();
}

template <auto M>
constexpr ArrayRelease slot(std::string_view label) {
  return {label, [](const Refinement_Arrays& a) { return (a.*M).allocated(); },
          [](Refinement_Arrays& a) { (a.*M).deallocate(); }};
}

template <auto M, auto Spare>
constexpr ArrayRelease spare_slot(std::string_view label) {
  return {label, [](const Refinement_Arrays& a) { return (a.*M).allocated(); },
          [](Refinement_Arrays& a) { keep_as_spare(a.*M, Spare()); }};
}

using A = Refinement_Arrays;
// The order of release, with the labels of the messages.
constexpr ArrayRelease Release_Order[] = {
    slot<&A::NAMPAR>("NAMPAR"), slot<&A::ILI>("ILI"),       slot<&A::NUMPAR>("NUMPAR"),
    slot<&A::JPOUT>("JPOUT"),   slot<&A::IANA>("IANA"),     slot<&A::SHF>("SHF"),
    slot<&A::VLIM1>("VLM1"),    slot<&A::VLIM2>("VLM2"),    slot<&A::VL_Ch>("VL_ch"),
    slot<&A::DERIV>("DERIV"),   slot<&A::VX>("VX"),         slot<&A::DVX>("DVX"),
    slot<&A::VALX>("VALX"),     slot<&A::SVALX>("SVALX"),   slot<&A::RJAC>("RJAC"),
    slot<&A::TANN>("TANN"),     slot<&A::TANN2>("TANN2"),   slot<&A::HSS>("HSS"),
    slot<&A::DERSTO>("DERSTO"), slot<&A::SOLUC>("SOLUC"),   slot<&A::SPEC_REF>("spec_ref"),
    slot<&A::IREFS>("IREFS"),   spare_slot<&A::extraSXinfo, spare_extra_info>("extraSXinfo"), slot<&A::MLT>("MLT"),
    slot<&A::ICOD>("ICOD"),     slot<&A::IHKL>("IHKL"),     spare_slot<&A::Code_ph, spare_phase_codes>("code_ph"),
    slot<&A::FF>("FF"),         slot<&A::FHASEN>("PHASEN"), slot<&A::HALFL>("HALFL"),
    slot<&A::HALFG>("HALFG"),   slot<&A::GAM>("GAM"),       slot<&A::GGI>("GGI"),
    slot<&A::CCI>("CCI"),       slot<&A::ALFI>("ALFI"),     slot<&A::BETI>("BETI"),
    slot<&A::SL_I>("SL_I"),     slot<&A::DL_I>("DL_I"),     slot<&A::ASFA>("ASFA"),
    slot<&A::BSFA>("BSFA"),     slot<&A::FOBS>("FOBS"),     slot<&A::SIGM>("SIGM"),
    slot<&A::CORR>("CORR"),     slot<&A::REFS>("REFS"),     slot<&A::Mhv>("Mhv"),
    slot<&A::TXV>("TXV"),       slot<&A::Y>("Y"),           slot<&A::VAR>("VAR"),
    slot<&A::YC>("YC"),         slot<&A::BK>("BK"),         slot<&A::KR>("KR"),
    slot<&A::IWW>("IWW"),       slot<&A::WGHT>("WGHT"),
};
static_assert(std::size(Release_Order) == 53);

}  // namespace

std::span<const ArrayRelease> release_order() { return Release_Order; }

void release_refinement_arrays(Refinement_Arrays& a, void (*failed)(std::string_view label)) {
  for (const ArrayRelease& r : release_order()) {
    if (!r.allocated(a)) continue;
    try {
      r.release(a);
    } catch (...) {
      if (failed) failed(r.label);
    }
  }
  a.Refinement_Arrays_Allocated = false;
}

void Refinement_Arrays::reset() {
  release_refinement_arrays(*this);
  Allocated_Memory = Static_Memory;
}

}  // namespace kv
