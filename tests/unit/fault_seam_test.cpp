// The fault seam's countdown: what a variable's value arms, and how the
// calls that reach the count are cut short and then fail.
#include <gtest/gtest.h>

#include "fault_seam.h"

namespace {

using platform::fault_seam::countdown;

TEST(fault_seam, only_a_decimal_number_arms_it) {
  for (const char* value : {"", "x", "12x", "-1", " 5", "1.5"}) {
    countdown c = countdown::from(std::string(value));
    EXPECT_FALSE(c.spent()) << value;
    EXPECT_EQ(c.allowed(1000), 1000u) << value;
  }
  EXPECT_FALSE(countdown::from(std::nullopt).spent());
  EXPECT_TRUE(countdown::from("0").spent());
  EXPECT_EQ(countdown::from("5000").allowed(32768), 5000u);
}

TEST(fault_seam, the_call_that_reaches_the_count_is_cut_short_and_the_next_fails) {
  countdown c(100);
  EXPECT_EQ(c.allowed(60), 60u);
  c.moved(60);
  EXPECT_EQ(c.allowed(60), 40u);
  c.moved(25);  // a short read: the rest stays to be read
  EXPECT_FALSE(c.spent());
  EXPECT_EQ(c.allowed(60), 15u);
  c.moved(15);
  EXPECT_TRUE(c.spent());
}

}  // namespace
