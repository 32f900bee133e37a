// The whole text-layout runtime in one include.
#pragma once

#include "runtime/array.h"
#include "runtime/binary.h"
#include "runtime/clock.h"
#include "runtime/errors.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/fstr.h"
#include "runtime/items.h"
#include "runtime/line_reader.h"
#include "runtime/list.h"
#include "runtime/numeric.h"
#include "runtime/process.h"
#include "runtime/status.h"
#include "runtime/units.h"
