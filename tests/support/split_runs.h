// Each core run over a file two ways: through the split (platform/parts.h)
// with the core's part work, and in one pass as the programs read a
// stream; for the split tests and the fuzzer, which compare the two.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "filter_parts.h"
#include "parts.h"
#include "scan_parts.h"
#include "tally_parts.h"
#include "text.h"

namespace testing_support {

// One core run over a file both ways: once through the split, once as the
// programs read a stream, in one pass; each returns what the program
// would write of it, with its summary.
struct core_runs {
  virtual ~core_runs() = default;
  virtual std::string whole(std::string_view raw) = 0;
  virtual std::string split(const platform::split_plan& plan) = 0;
};

inline std::string run_split_into(const platform::split_plan& plan, platform::part_work& carried,
                           const std::function<std::unique_ptr<platform::part_work>()>& make_part,
                           std::size_t* joins = nullptr) {
  std::string out;
  platform::split_output output{[&](std::string_view bytes) {
    out += bytes;
    return true;
  }};
  if (joins) output.joined = [joins] { ++*joins; };
  const platform::split_result r = platform::run_split(plan, carried, make_part, output);
  if (r.status != platform::read_status::end) out += "<read error>";
  return out;
}

struct scan_runs : core_runs {
  explicit scan_runs(scanner::scan_settings s) : settings(std::move(s)) {}
  std::string summary(const scanner::word_scanner& scan) {
    return settings.quiet ? "" : scanner::summary_lines(scan);
  }
  std::string whole(std::string_view raw) override {
    scanner::word_scanner scan(settings, std::nullopt, scanner::line_ends::crlf);
    std::string out(scan.push(raw));
    out += scan.finish();
    return out + summary(scan);
  }
  std::string split(const platform::split_plan& plan) override {
    scanner::word_scanner scan(settings, std::nullopt, scanner::line_ends::crlf);
    scanner::scan_part carried(scan);
    std::string out = run_split_into(
        plan, carried, [&] { return std::make_unique<scanner::scan_part>(settings, scanner::line_ends::crlf); });
    out += scan.finish();
    return out + summary(scan);
  }
  scanner::scan_settings settings;
};

struct filter_runs : core_runs {
  std::string whole(std::string_view raw) override {
    translator::translation_filter filter(translator::line_ends::crlf);
    std::string out(filter.push(testing_support::read_in_text_mode(raw)));
    return out + std::string(filter.finish());
  }
  std::string split(const platform::split_plan& plan) override {
    translator::translation_filter filter(translator::line_ends::crlf);
    translator::filter_part carried(filter);
    std::string out = run_split_into(
        plan, carried, [] { return std::make_unique<translator::filter_part>(translator::line_ends::crlf); });
    return out + std::string(filter.finish());
  }
};

inline std::string tally_text(const tally::letter_tally& counted) {
  std::string text = std::to_string(counted.characters()) + " characters:";
  for (std::uint64_t n : counted.counts()) {
    text += ' ';
    text += std::to_string(n);
  }
  return text;
}

struct tally_runs : core_runs {
  std::string whole(std::string_view raw) override {
    tally::letter_tally counted;
    counted.add(testing_support::read_in_text_mode(raw));
    return tally_text(counted);
  }
  std::string split(const platform::split_plan& plan) override {
    tally::letter_tally counted;
    tally::tally_part carried(counted);
    std::size_t joins = 0;
    run_split_into(plan, carried, [] { return std::make_unique<tally::tally_part>(); }, &joins);
    return tally_text(counted);
  }
};

}  // namespace testing_support
