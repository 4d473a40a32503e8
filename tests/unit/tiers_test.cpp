// The tier chooser and the feature sets the tiers are described by.
#include <gtest/gtest.h>

#include <array>

#include "tier_tests.h"
#include "tiers.h"

namespace {

using tiers::feature;
using tiers::feature_set;
using tiers::tier;

TEST(feature_set, parses_a_target_attribute) {
  EXPECT_EQ(feature_set::parse("avx2"), feature_set{feature::avx2});
  EXPECT_EQ(feature_set::parse("popcnt,bmi,bmi2,avx2"),
            (feature_set{feature::avx2, feature::popcnt, feature::bmi, feature::bmi2}));
  EXPECT_EQ(feature_set::parse(""), feature_set{});
  // The AVX-512 tier asks for everything the AVX2 tier does.
  EXPECT_TRUE(tiers::tier_features(tier::avx512).has_all(tiers::tier_features(tier::avx2)));
  EXPECT_TRUE(tiers::tier_features(tier::avx512).has(feature::gfni));
  EXPECT_FALSE(tiers::tier_features(tier::avx2).has(feature::avx512f));
}

// A list as a core would give it, with a kernel that needs more than its tier.
struct fake_kernel {
  int id;
};
constexpr std::array list = {
    tiers::kernel<fake_kernel>{tier::avx512, tiers::tier_features(tier::avx512) | feature_set{feature::sse2}, {3}},
    tiers::of_tier(tier::avx2, fake_kernel{2}),
    tiers::of_tier(tier::sse2, fake_kernel{1}),
    tiers::of_tier(tier::scalar, fake_kernel{0}),
};
static_assert(tiers::ends_with_scalar(list));

TEST(choose, takes_the_first_kernel_the_processor_runs) {
  const feature_set avx2 = tiers::tier_features(tier::avx2), avx512 = tiers::tier_features(tier::avx512);
  struct row {
    feature_set have;
    int chosen;
  };
  for (const row& r : {row{{}, 0}, row{{feature::sse2}, 1}, row{avx2, 2}, row{avx2 | feature_set{feature::sse2}, 2},
                       row{avx512, 2}, row{avx512 | feature_set{feature::sse2}, 3}, row{avx2.without(feature::bmi2), 0}})
    EXPECT_EQ(tiers::choose(list, r.have).run.id, r.chosen);
}

TEST(choose, takes_the_wanted_tier_only_where_it_runs) {
  const feature_set everything = tiers::tier_features(tier::avx512) | feature_set{feature::sse2};
  EXPECT_EQ(tiers::choose(list, everything, tier::sse2).run.id, 1);
  EXPECT_EQ(tiers::choose(list, everything, tier::scalar).run.id, 0);
  EXPECT_EQ(tiers::choose(list, {feature::sse2}, tier::avx2).run.id, 1);  // the widest it runs instead
  EXPECT_EQ(tiers::choose(list, everything, tier::neon).run.id, 3);      // not in the list
}

TEST(choose, a_core_list_passes_the_checks_of_every_core) {
  testing_support::expect_sound_choice(tiers::offers_of(list), tiers::choose(list, tiers::this_cpu()).level);
}

}  // namespace
