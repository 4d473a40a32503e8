// wordsift's scan as the work of a file's parts (platform/parts.h): a
// part's work starts behind its first byte that ends any word, in a quiet
// scanner, so that the heading before the first word is the carried
// scan's to write; the word open at a part's end, whatever its length so
// far, goes on in the carried scan, which takes every byte before a part's
// start itself (a run of word bytes over a whole part included).
#pragma once

#include <memory>

#include "parts.h"
#include "scanner.h"

namespace scanner {

class scan_part final : public platform::part_work {
 public:
  // The scan of the whole file, the program's own.
  explicit scan_part(word_scanner& scan) : scan_(&scan) {}
  // A part's scan, with the same settings and line ends.
  scan_part(scan_settings settings, line_ends ends) {
    settings.quiet = true;
    own_ = std::make_unique<word_scanner>(settings, std::nullopt, ends);
    scan_ = own_.get();
  }

  std::optional<std::size_t> start_in(std::span<const char> bytes) const override {
    return scan_->fresh_from(bytes);
  }
  std::string_view take(std::span<char> bytes, bool&) override { return scan_->push(bytes); }
  std::string_view join(platform::part_work& part) override {
    return scan_->join(*static_cast<scan_part&>(part).scan_);
  }
  void restart() override { scan_->restart(); }

 private:
  std::unique_ptr<word_scanner> own_;
  word_scanner* scan_;
};

}  // namespace scanner
