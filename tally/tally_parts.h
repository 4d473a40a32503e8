// abctally's count as the work of a file's parts (platform/parts.h): counts
// add up, so a part's work starts at its first byte; a carriage return is
// no character wherever it falls, and only the first Ctrl-Z crosses a cut,
// ending the text for every part behind it.
#pragma once

#include <memory>

#include "parts.h"
#include "tally.h"

namespace tally {

class tally_part final : public platform::part_work {
 public:
  // The count of the whole file, the program's own.
  explicit tally_part(letter_tally& counted) : counted_(&counted) {}
  // A part's count.
  tally_part() : own_(std::make_unique<letter_tally>()), counted_(own_.get()) {}

  std::optional<std::size_t> start_in(std::span<const char>) const override { return 0; }
  std::string_view take(std::span<char> bytes, bool& ended) override {
    ended = counted_->add_text(bytes);
    return {};
  }
  std::string_view join(platform::part_work& part) override {
    counted_->join(*static_cast<tally_part&>(part).counted_);
    return {};
  }
  void restart() override { counted_->restart(); }

 private:
  std::unique_ptr<letter_tally> own_;
  letter_tally* counted_;
};

}  // namespace tally
