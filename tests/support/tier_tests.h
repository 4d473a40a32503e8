// What the tests of a core need to run once per instruction-set tier: the
// tier's name as the test's, the reason a tier cannot run here (so that it
// is skipped by name, never silently), and a line saying which tiers ran.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "cpu_tiers.h"

namespace testing_support {

// "avx2": the name of a test parameterised by a tier.
inline std::string tier_test_name(const testing::TestParamInfo<cpu::tier>& info) {
  return std::string(cpu::tier_name(info.param));
}

// Why the tests of tier t cannot run on this processor; empty when they can.
inline std::string tier_missing(cpu::tier t, bool (*available)(cpu::tier)) {
  if (available(t)) return {};
  return "the " + std::string(cpu::tier_name(t)) + " tier: this processor does not have it";
}

// "<core> tiers run: scalar sse2 avx2; not on this processor: avx512".
inline std::string tiers_here(std::string_view core, bool (*available)(cpu::tier)) {
  std::string ran, missing;
  for (cpu::tier t : cpu::built_tiers) (available(t) ? ran : missing).append(" ").append(cpu::tier_name(t));
  return std::string(core) + " tiers run:" + ran + "; not on this processor:" + (missing.empty() ? " none" : missing);
}

}  // namespace testing_support
