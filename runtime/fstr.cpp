// The out-of-line copy behind fixed-width text assignment.
#include "runtime/fstr.h"

#include <cstring>

namespace fio::detail {

void copy_padded(char* dst, std::size_t n, std::string_view v) {
  const std::size_t k = v.size() < n ? v.size() : n;
  std::memmove(dst, v.data(), k);
  std::memset(dst + k, ' ', n - k);
}

}  // namespace fio::detail
