// Large blocks of numbers taken from the system as zero pages, and kept for reuse.
//
// A run allocates its arrays for the largest job and a small job touches a few pages of
// them, so what a block costs is the pages written, and on each new run the system calls
// that map and unmap it and the faults that map its pages again. The blocks here avoid the
// last two: a freed block is kept (up to a bound on what it holds in memory) and given to the
// next request of the same size, and clearing or copying over a block writes only the pages
// that are in memory, gives the others back, and leaves a page that is already zero alone.
// Every block reads as zeros when it is handed out, whichever way it came.
#pragma once

#include <cstddef>

namespace fio::detail {

// The system's page size, in bytes.
std::size_t page_bytes() noexcept;

// A zeroed block of `bytes` (page-aligned): a kept block of the same size, cleared, or a new
// mapping. Throws std::bad_alloc when the system has none.
void* map_zeroed_block(std::size_t bytes);
// Returns a block from map_zeroed_block: kept for reuse, or given back to the system when the
// kept blocks would pass their bound.
void unmap_block(void* p, std::size_t bytes) noexcept;

// Sets a block from map_zeroed_block to zeros: its pages in memory are cleared in place (or
// left when already zero), the others are given back and read as zero.
void zero_mapped_block(void* p, std::size_t bytes) noexcept;
// Copies src over dst, both blocks from map_zeroed_block of `bytes`: a page of src that is all
// zero is not written into dst, whose page becomes zero as zero_mapped_block makes it.
void copy_mapped_block(void* dst, const void* src, std::size_t bytes) noexcept;

// The kept blocks: their count and size in all (for tests).
struct Kept_Blocks {
  std::size_t count = 0;
  std::size_t bytes = 0;
};
Kept_Blocks kept_blocks() noexcept;
// Gives every kept block back to the system.
void release_kept_blocks() noexcept;

}  // namespace fio::detail
