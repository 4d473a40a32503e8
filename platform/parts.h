// One regular file cut into parts that several threads work on at once,
// written out in order as one thread would write it. A core's work knows
// nothing of threads: it says where in a part its work stops depending on
// what came before (start_in), takes the part's bytes from there on in a
// fresh state (take), and the work that holds the state carried from the
// file's start takes over the state a part's work left at its end (join).
// The bytes of a part before its start, and any a part's work did not take,
// go through the carried work itself, one thread's way, in order: the
// output is the same wherever the cuts fall, and a part with no start in it
// (one run over the whole part) is only not faster.
//
// Memory is fixed whatever the file's size: each thread reads into its own
// block, and a part's output waits, up to a bound, for its turn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "input.h"
#include "output.h"
#include "stream.h"

namespace platform {

class part_work {
 public:
  virtual ~part_work() = default;

  // Where, in the first bytes of a part, the work no longer depends on
  // what came before the part: the offset of the first byte it takes in a
  // fresh state, up to bytes.size(); none when that lies beyond them.
  virtual std::optional<std::size_t> start_in(std::span<const char> bytes) const = 0;
  // Takes the next bytes of the file as stored (its own to change); returns
  // the output they make, valid until the next call. ended is set once the
  // text has ended, so that nothing after is taken.
  virtual std::string_view take(std::span<char> bytes, bool& ended) = 0;
  // Takes on the state that the work of the next part left at its end, as
  // though the bytes it took had been taken here; returns what goes out
  // before that part's output.
  virtual std::string_view join(part_work& part) = 0;
  // Back to a fresh state, for another part (its buffers kept).
  virtual void restart() = 0;
};

// How a file is cut: over at most threads threads, when it holds at least
// smallest_file bytes, in parts of part_size; or, where the parts adapt,
// of the size that lets a part's output wait in its slot, as the parts so
// far found it (a quarter of part_size to twice it). A thread is
// started for every parts_a_thread parts at most: on fewer, starting it
// costs more than it saves (measured on 4 to 16 MiB, Zen 5).
struct split_settings {
  unsigned threads = 1;  // 0: one per processor the process may use, up to a bound
  std::uint64_t part_size = 1 << 20;
  std::uint64_t smallest_file = 16 << 20;
  bool adapts = true;
  std::uint64_t parts_a_thread = 4;
};

// The settings the environment asks for: DOSTEXT_THREADS=N threads (1: no
// split), else one per processor the process may use, up to a bound. The
// tests' variants of the programs (with the fault seam) also take
// DOSTEXT_PART_SIZE=bytes, which cuts any file of two parts or more.
split_settings split_settings_from_environment();

// A stream's bytes from where its reads stand to the end, cut.
struct split_plan {
  system::handle file = system::no_handle;
  std::uint64_t from = 0, to = 0;
  std::uint64_t part_size = 0;
  unsigned threads = 1;
  bool adapts = false;
};

// The cut, or none when the stream is to be read one thread's way: it is
// no regular file (a pipe, a terminal), or small, or one thread is asked,
// or the build has no threads (DOS).
std::optional<split_plan> plan_split(const stream& input, const split_settings& settings);

// What a split hands back: the writing of output, false once it has
// failed (every thread then stops); and a word after each part's work has
// been joined (an indicator's step). Both are called by one thread at a
// time, in the file's order, but not always by the same thread, nor by the
// one that runs the split.
struct split_output {
  std::function<bool(std::string_view)> write;
  std::function<void()> joined = [] {};
};

// A split whose output goes to out as it is (already in text-mode form).
inline split_output written_to(text_output& out) {
  return {[&out](std::string_view bytes) {
    out.write_raw(bytes);
    return !out.failed();
  }};
}

// How a split ended: at the end of the file, or of its text (end), or at a
// read that failed (error, as a read of the stream at the same byte
// would). After a failed write it ends at once, as end.
struct split_result {
  read_status status = read_status::end;
  system::error_code error{};
};

// Runs the split: carried is the work of the whole file, which every part
// joins in order; make_part makes a work for a part, in a fresh state.
split_result run_split(const split_plan& plan, part_work& carried,
                       const std::function<std::unique_ptr<part_work>()>& make_part, const split_output& output);

}  // namespace platform
