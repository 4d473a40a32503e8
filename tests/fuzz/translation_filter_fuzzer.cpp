// The rustik filter on arbitrary bytes: the same input pushed whole and in
// blocks cut at points the input chooses gives the same bytes, and both
// agree with the rules applied byte by byte.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "filter.h"
#include "keyword_table.h"
#include "split.h"

namespace {

// The filter's rules, one byte at a time, with a scan of the table.
std::string reference(std::string_view input) {
  std::string out, word;
  auto emit = [&] {
    std::string upper = translator::upcase_copy(word);
    for (std::size_t i = 0; i < translator::keyword_count; ++i) {
      if (translator::keyword(i) == upper) {
        word = translator::translations[i];
        break;
      }
    }
    if (translator::ends_in_ing(word)) word.back() = '\'';
    out += word;
    word.clear();
  };
  for (char c : input) {
    if (translator::is_delimiter(c)) {
      emit();
      out += c;
    } else if (c != '\0') {
      word += c;
    }
  }
  emit();
  return out;
}

std::string filter_in_blocks(std::string_view input, const std::vector<std::size_t>& sizes) {
  translator::translation_filter filter;
  std::string out;
  for (std::size_t size : sizes) {
    out += filter.push(input.substr(0, size));
    input.remove_prefix(size);
  }
  out += filter.finish();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  static const bool normalised = (translator::normalise_keywords(), true);
  (void)normalised;
  std::string_view data(reinterpret_cast<const char*>(bytes), size);
  std::uint64_t seed = fuzzing::take_seed(data, 2);
  std::string whole = filter_in_blocks(data, {data.size()});
  std::string split = filter_in_blocks(data, fuzzing::block_sizes(seed, data.size()));
  if (whole != split) std::abort();
  if (whole != reference(data)) std::abort();
  return 0;
}
