// Large arrays in the system's large pages where it has them (Linux's
// transparent huge pages): a picture's per-pixel arrays are tens of
// megabytes, touched first as they are filled, and a fault for each 4 KiB
// page of them costs more than filling it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace platform {

// v emptied and given room for n values, in large pages where the system
// has them; v's values are then assigned as usual.
template <class T>
void reserve_large(std::vector<T>& v, std::size_t n) {
  if (v.capacity() >= n) return;
  v = {};
  v.reserve(n);
  // Below a large page's size there is nothing to ask, and a small title's
  // arrays would pay a call each.
  if (n * sizeof(T) < (std::size_t(2) << 20)) return;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  const auto page = std::uintptr_t(4096);
  const auto from = (reinterpret_cast<std::uintptr_t>(v.data()) + page - 1) & ~(page - 1);
  const auto to = (reinterpret_cast<std::uintptr_t>(v.data() + n)) & ~(page - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#endif
}

}  // namespace platform
