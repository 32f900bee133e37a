// The operating-system services as the kit's programs name them: kit::os is the runtime's
// fio::os (runtime/os.h), which the console programs use without the kit.
#pragma once

#include "runtime/os.h"

namespace kit {
namespace os = fio::os;
}  // namespace kit
