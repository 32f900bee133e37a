// The whole text-layout runtime in one include.
#pragma once

#include "runtime/array.h"
#include "runtime/errors.h"
#include "runtime/format.h"
#include "runtime/fstr.h"
#include "runtime/items.h"
#include "runtime/line_reader.h"
#include "runtime/numeric.h"
#include "runtime/status.h"
