// What the tests of a core need to run once per instruction-set tier: the
// tiers as test parameters, named by the tier, a fixture that skips a tier
// this processor cannot run (by name, never silently), a line saying which
// tiers ran, and the checks every core's list of kernels must pass.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tiers.h"

namespace tiers {
// A tier in test output, by its name (GoogleTest finds it by ADL).
inline void PrintTo(tier t, std::ostream* out) { *out << tier_name(t); }
}  // namespace tiers

namespace testing_support {

// The tiers a core is built with, as test parameters.
inline std::vector<tiers::tier> tiers_of(const tiers::offers& built) {
  std::vector<tiers::tier> levels;
  for (const tiers::offer& o : built) levels.push_back(o.level);
  return levels;
}

// "avx2": the name of a test parameterised by a tier.
inline std::string tier_test_name(const testing::TestParamInfo<tiers::tier>& info) {
  return std::string(tiers::tier_name(info.param));
}

inline bool runs_here(const tiers::offers& built, tiers::tier t) {
  for (const tiers::offer& o : built)
    if (o.level == t) return tiers::this_cpu().has_all(o.needs);
  return false;
}

// A core's tests, once per tier it is built with (built_tiers, the core's
// own function); a tier this processor lacks is skipped, by name.
template <tiers::offers (*built_tiers)()>
class per_tier : public testing::TestWithParam<tiers::tier> {
 protected:
  void SetUp() override {
    if (!runs_here(built_tiers(), GetParam()))
      GTEST_SKIP() << "the " << tiers::tier_name(GetParam()) << " tier: this processor does not have it";
  }
  tiers::tier tier() const { return GetParam(); }
};

// "<core> tiers run: scalar sse2 avx2; not on this processor: avx512".
inline std::string tiers_here(std::string_view core, const tiers::offers& built) {
  std::string ran, missing;
  for (const tiers::offer& o : built)
    (tiers::this_cpu().has_all(o.needs) ? ran : missing).append(" ").append(tiers::tier_name(o.level));
  return std::string(core) + " tiers run:" + ran + "; not on this processor:" + (missing.empty() ? " none" : missing);
}

// A core's list of tiers, and the tier an instance of the core chose here
// when asked for none: the list ends with scalar, which needs nothing; each
// tier is what a processor with exactly its features runs, and none that
// lacks one of them; a tier that cannot run gives way to the widest that
// can; and the instance chose the widest tier this processor runs.
inline void expect_sound_choice(const tiers::offers& built, tiers::tier chosen_here) {
  ASSERT_GT(built.count, 0u);
  const tiers::offer& last = *(built.end() - 1);
  EXPECT_EQ(last.level, tiers::tier::scalar);
  EXPECT_EQ(last.needs, tiers::feature_set{});
  EXPECT_EQ(tiers::choose(built, {}).level, tiers::tier::scalar);
  for (const tiers::offer& o : built) {
    EXPECT_EQ(tiers::choose(built, o.needs).level, o.level) << tiers::tier_name(o.level);
    for (std::size_t f = 0; f < std::size(tiers::feature_names); ++f) {
      auto missing = static_cast<tiers::feature>(f);
      if (o.needs.has(missing)) {
        EXPECT_NE(tiers::choose(built, o.needs.without(missing), o.level).level, o.level)
            << tiers::tier_name(o.level) << " without " << tiers::feature_names[f];
      }
    }
  }
  tiers::tier widest = tiers::tier::scalar;
  for (const tiers::offer& o : built) {
    if (tiers::this_cpu().has_all(o.needs)) {
      widest = o.level;
      break;
    }
  }
  EXPECT_EQ(chosen_here, widest);
}

}  // namespace testing_support
