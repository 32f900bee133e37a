// The out-of-line copy behind fixed-width text assignment.
#include "runtime/fstr.h"

#include <cstring>

namespace fio::detail {

void copy_padded(char* dst, std::size_t n, std::string_view v) {
  const std::size_t k = v.size() < n ? v.size() : n;
  if (k != 0) std::memmove(dst, v.data(), k);  // an empty view may hold a null pointer
  std::memset(dst + k, ' ', n - k);
}

}  // namespace fio::detail
