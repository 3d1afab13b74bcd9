// Large arrays in the system's large pages where it has them (Linux's
// transparent huge pages): a picture's per-pixel arrays are tens of
// megabytes, touched first as they are filled, and a fault for each 4 KiB
// page of them costs more than filling it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace platform {

// An allocator whose vectors leave new values unset as they grow
// (resize(n) writes nothing; resize(n, value) and assign() still do): a
// large array whose every value its first stage writes is then touched
// first there, on that stage's threads, not once more before it.
template <class T>
struct unset_allocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = unset_allocator<U>;
  };
  unset_allocator() = default;
  template <class U>
  unset_allocator(const unset_allocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... A>
  void construct(U* p, A&&... a) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }
};
template <class T>
using large_vector = std::vector<T, unset_allocator<T>>;

// v emptied and given room for n values, in large pages where the system
// has them; v's values are then assigned as usual.
template <class T, class A>
void reserve_large(std::vector<T, A>& v, std::size_t n) {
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

// Large arrays kept between passes: a pass hands its per-pixel arrays back
// when it is done with them and the next pass takes one of the same size
// or larger, so that the system does not map, fault and zero their pages
// afresh for every render of a window (that costs more than filling them).
// At most two of a type are kept, the larger ones; only arrays of large
// pages' size and more, and none over most_kept bytes: one render of a
// huge picture must not leave hundreds of megabytes held by a window or a
// server for as long as it runs. Safe to use from any thread.
template <class T>
class spare_arrays {
 public:
  // 64 MiB: a 4096 x 4096 picture's array of 4-byte values.
  static constexpr std::size_t most_kept = std::size_t(64) << 20;

  static void keep(large_vector<T>&& v) {
    const std::size_t bytes = v.capacity() * sizeof(T);
    if (bytes < (std::size_t(2) << 20) || bytes > most_kept) return;
    v.clear();
    std::lock_guard<std::mutex> hold(lock());
    auto& kept = arrays();
    if (kept.size() < 2) {
      kept.push_back(std::move(v));
      return;
    }
    auto& smaller = kept[0].capacity() < kept[1].capacity() ? kept[0] : kept[1];
    if (smaller.capacity() < v.capacity()) smaller = std::move(v);
  }
  // A kept array with room for n values (empty, its values unset), or an
  // empty one when none has.
  static large_vector<T> take(std::size_t n) {
    if (n * sizeof(T) < (std::size_t(2) << 20)) return {};
    std::lock_guard<std::mutex> hold(lock());
    auto& kept = arrays();
    std::size_t best = kept.size();  // the smallest with room
    for (std::size_t i = 0; i < kept.size(); ++i)
      if (kept[i].capacity() >= n && (best == kept.size() || kept[i].capacity() < kept[best].capacity())) best = i;
    if (best == kept.size()) return {};
    large_vector<T> v = std::move(kept[best]);
    kept.erase(kept.begin() + std::ptrdiff_t(best));
    return v;
  }

 private:
  static std::mutex& lock() {
    static std::mutex m;
    return m;
  }
  static std::vector<large_vector<T>>& arrays() {
    static std::vector<large_vector<T>> kept;
    return kept;
  }
};

}  // namespace platform
