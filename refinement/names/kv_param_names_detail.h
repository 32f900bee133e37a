// Detail of the parameter-name module: the one formatted write that builds a name, and the
// per-number digit widths the formats use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "refinement/names/kv_param_names.h"
#include "runtime/format.h"

namespace kv::names_detail {

// "iN" with N the digits of a number: 1 up to 9, 2 from 10 (3 from 100 when three allowed).
inline int32_t digits2(int32_t v) { return v <= 9 ? 1 : 2; }
inline int32_t digits3(int32_t v) { return v <= 9 ? 1 : (v <= 99 ? 2 : 3); }
inline std::string iw(int32_t w) { return "i" + std::to_string(w); }

// One internal write of the items into the blanked 20-character name. When the record is
// longer than the name, the name is what the items that fit wrote (an item that does not fit
// writes nothing), trimmed, followed by " ..?", cut to 20 characters.
void write_name(ParamName& name, const fio::Format& f, std::span<const fio::OutItem> items);
template <class... A>
void write_name(ParamName& name, std::string_view fmt, const A&... a) {
  write_name(name, fio::format(fmt), fio::detail::collect(a...));
}

}  // namespace kv::names_detail
