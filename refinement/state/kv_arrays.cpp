// The refinement arrays' order of release and the release itself; the blank reading of the
// texts of integrated reflections.
#include "refinement/state/kv_arrays.h"

#include <iterator>
#include <string>

namespace kv {

// Gives integrated-reflection texts their blank reading and releases the refinement arrays in a
// fixed order. A text with at least one non-zero byte is viewed in place, so that view lasts only
// as long as its object; an all-zero text yields a shared static string of 60 blanks. For the
// release, a constant table pairs each label with an allocation test and a release function,
// release_refinement_arrays walks it, and reset also restores the memory counter.
std::string_view ReflectionText::view() const {
  static const std::string blanks(Width, ' ');
  for (char c : c_)
    if (c != '\0') return {c_.data(), Width};
  return blanks;
}

namespace {

// The member pointer is a template argument, so the lambdas capture nothing and convert to the
// plain function pointers that ArrayRelease holds.
template <auto M>
constexpr ArrayRelease slot(std::string_view label) {
  return {label, [](const Refinement_Arrays& a) { return (a.*M).allocated(); },
          [](Refinement_Arrays& a) { (a.*M).deallocate(); }};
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
    slot<&A::IREFS>("IREFS"),   slot<&A::extraSXinfo>("extraSXinfo"), slot<&A::MLT>("MLT"),
    slot<&A::ICOD>("ICOD"),     slot<&A::IHKL>("IHKL"),     slot<&A::Code_ph>("code_ph"),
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
// Adding or removing an entry stops the build until this count is changed too.
static_assert(std::size(Release_Order) == 53);

}  // namespace

std::span<const ArrayRelease> release_order() { return Release_Order; }

void release_refinement_arrays(Refinement_Arrays& a, void (*failed)(std::string_view label)) {
  for (const ArrayRelease& r : release_order()) {
    if (!r.allocated(a)) continue;
    // An exception is caught per array, so one failure does not keep the later arrays from being
    // released.
    try {
      r.release(a);
    } catch (...) {
      if (failed) failed(r.label);
    }
  }
  // Cleared even when a release failed. Allocated_Memory is left alone here; reset restores it.
  a.Refinement_Arrays_Allocated = false;
}

void Refinement_Arrays::reset() {
  release_refinement_arrays(*this);
  Allocated_Memory = Static_Memory;
}

}  // namespace kv
