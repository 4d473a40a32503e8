// rustik's filter as the work of a file's parts (platform/parts.h), on the
// file as stored, in text mode: carriage returns are dropped wherever they
// fall, and the first Ctrl-Z ends the text for every part behind it. A
// part's work starts behind its first delimiter, which ends any word; the
// word open at a part's end (a long one spilled but for its last bytes,
// which the "ing" rule still needs) goes on in the carried filter.
#pragma once

#include <cstring>
#include <memory>

#include "filter.h"
#include "input.h"
#include "parts.h"

namespace translator {

class filter_part final : public platform::part_work {
 public:
  // The filter of the whole text, the program's own.
  explicit filter_part(translation_filter& filter) : filter_(&filter) {}
  // A part's filter, with the same line ends.
  explicit filter_part(line_ends ends)
      : own_(std::make_unique<translation_filter>(ends)), filter_(own_.get()) {}

  std::optional<std::size_t> start_in(std::span<const char> bytes) const override {
    return translation_filter::fresh_from(bytes);
  }
  std::string_view take(std::span<char> bytes, bool& ended) override {
    if (const void* end = std::memchr(bytes.data(), platform::end_of_text, bytes.size())) {
      bytes = bytes.first(static_cast<std::size_t>(static_cast<const char*>(end) - bytes.data()));
      ended = true;
    }
    return filter_->push(bytes.first(platform::drop_carriage_returns(bytes)));
  }
  std::string_view join(platform::part_work& part) override {
    filter_->join(*static_cast<filter_part&>(part).filter_);
    return {};
  }
  void restart() override { filter_->restart(); }

 private:
  std::unique_ptr<translation_filter> own_;
  translation_filter* filter_;
};

}  // namespace translator
