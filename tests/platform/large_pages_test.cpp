#include "platform/large_pages.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace {

// Each test uses a value type of its own, so that no other user of the
// kept arrays (and no other test) shares its pool.
struct kept_a { std::uint32_t v; };
struct kept_b { std::uint32_t v; };

template <class T>
platform::large_vector<T> array_of_bytes(std::size_t bytes) {
  platform::large_vector<T> v;
  v.reserve(bytes / sizeof(T));
  return v;
}

TEST(SpareArrays, KeepsTheTwoLargestAndHandsOutTheSmallestThatFits) {
  using spare = platform::spare_arrays<kept_a>;
  spare::keep(array_of_bytes<kept_a>(4 << 20));
  spare::keep(array_of_bytes<kept_a>(8 << 20));
  spare::keep(array_of_bytes<kept_a>(16 << 20));  // takes the 4 MiB one's place
  EXPECT_EQ(spare::take((3 << 20) / sizeof(kept_a)).capacity() * sizeof(kept_a), std::size_t(8) << 20);
  EXPECT_EQ(spare::take((3 << 20) / sizeof(kept_a)).capacity() * sizeof(kept_a), std::size_t(16) << 20);
  EXPECT_EQ(spare::take((3 << 20) / sizeof(kept_a)).capacity(), 0u);
}

TEST(SpareArrays, LetsGoArraysTooSmallOrTooLargeToKeep) {
  using spare = platform::spare_arrays<kept_b>;
  spare::keep(array_of_bytes<kept_b>(1 << 20));                   // below a large page's worth
  spare::keep(array_of_bytes<kept_b>(spare::most_kept + (4 << 20)));  // one huge render's
  EXPECT_EQ(spare::take((2 << 20) / sizeof(kept_b)).capacity(), 0u);
  spare::keep(array_of_bytes<kept_b>(spare::most_kept));
  EXPECT_EQ(spare::take((2 << 20) / sizeof(kept_b)).capacity() * sizeof(kept_b), spare::most_kept);
}

}  // namespace
