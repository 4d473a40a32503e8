// The split over threads: a pool of workers, each taking the next part
// into a slot of its own. The parts are written out in order, with the
// bytes that no part's work took passed through the carried work itself,
// by the writer: whichever worker has just finished the part that the
// output waits for (the calling thread only waits for the end). A part's
// work stops where its output reaches a bound, at a read that fails or at
// the file's end, and the writer goes on from there: so every read failure
// and every short file is met by the writer, in order, at the byte where a
// single reader would meet it.
#include "parts.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "portable/byte_buffer.h"

#ifdef DOSTEXT_FAULT_SEAM
#include "fault_seam.h"
#endif

namespace platform {
namespace {

#ifdef DOSTEXT_FAULT_SEAM
using fault_seam::read_at;
#else
using system::read_at;
#endif

// A bound on the default count of threads, past the processors the bench
// has shown to help (15 on a Zen 5: each thread still adds until the reads
// out of the page cache reach what memory gives, about 90 GB/s).
constexpr unsigned most_threads = 16;
// A part's output waits in its slot up to this much (and one block's
// output more); then the writer takes the rest of the part itself. Each
// thread has two slots (below): so the memory the parts hold stays within
// 2 MiB a thread whatever the file. A smaller bound makes more parts, and
// at 512 KiB the writer could no longer keep up with 14 threads on prose.
constexpr std::size_t output_bound = 768 << 10;
// The work takes a block in pieces of this much, so that what it makes of
// one stays small in each slot.
constexpr std::size_t piece_size = 32 * 1024;

std::optional<std::uint64_t> decimal_value(const std::optional<std::string>& text) {
  if (!text || text->empty() || text->size() > 18) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : *text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

// Reads as much of the span from offset as the file holds: short only at
// its end or at a failure (bytes says how many came before it).
system::transfer read_fully(system::handle file, std::uint64_t offset, std::span<char> into) {
  std::size_t got = 0;
  while (got < into.size()) {
    system::transfer t = read_at(file, offset + got, into.data() + got, into.size() - got);
    got += t.bytes;
    if (t.error) return {got, t.error};
    if (t.bytes == 0) break;
  }
  return {got, {}};
}

// How a run of bytes through a work stopped.
enum class run_end { reached, ended, short_file, error, write_failed };

// Takes a block through a work in pieces; output goes to write.
template <typename Write>
bool take_block(part_work& work, std::span<char> bytes, Write&& write) {
  bool ended = false;
  while (!bytes.empty() && !ended) {
    std::span<char> piece = bytes.first(std::min(bytes.size(), piece_size));
    if (!write(work.take(piece, ended))) return false;
    bytes = bytes.subspan(piece.size());
  }
  return !ended;
}

// A number that one thread sets and another waits for, with a mutex and a
// condition of its own, so that a set wakes only the thread waiting on it
// (std::atomic's own wait deadlocked under mingw-w64's libstdc++ 12). The
// wait spins a little first: a slot is often free again by the time its
// thread asks, and a sleeping thread is slow to wake in a virtual machine.
class handoff {
 public:
  explicit handoff(std::uint64_t value = 0) : value_(value) {}

  std::uint64_t get() const { return value_.load(std::memory_order_acquire); }
  void set(std::uint64_t value) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      value_.store(value, std::memory_order_release);
    }
    changed_.notify_all();
  }
  // Waits until the value is wanted or stop; returns it.
  std::uint64_t wait_for(std::uint64_t wanted, std::uint64_t stop) {
    for (int spin = 0; spin < 2000; ++spin) {
      const std::uint64_t now = get();
      if (now == wanted || now == stop) return now;
    }
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [&] {
      const std::uint64_t now = get();
      return now == wanted || now == stop;
    });
    return get();
  }

 private:
  std::atomic<std::uint64_t> value_;
  std::mutex lock_;
  std::condition_variable changed_;
};

class splitter {
 public:
  splitter(const split_plan& plan, part_work& carried, const std::function<std::unique_ptr<part_work>()>& make_part,
           const split_output& output)
      : plan_(plan),
        carried_(carried),
        output_(output),
        block_(system::file_block_size),
        slots_(slots_a_thread * std::size_t{plan.threads}),
        placed_(slots_.size()) {
    for (slot& s : slots_) {
      s.work = make_part();
      s.output.reserve(output_bound + piece_size * 2);
    }
    part_size_ = plan.part_size;
  }

  split_result run() {
    std::vector<std::thread> workers;
    try {
      // No part, no thread: none would write, nor say that all is written.
      for (unsigned i = 0; i < plan_.threads && plan_.from < plan_.to; ++i) workers.emplace_back([this, i] { work(i); });
    } catch (...) {
      // Fewer threads than asked, or none: with none, this thread reads
      // the file itself.
    }
    if (!workers.empty()) finished_.wait_for(1, 1);
    stop_all();
    for (std::thread& t : workers) t.join();
    if (workers.empty() || all_written_) {
      // Whatever the file has grown by since it was measured, or all of it
      // when no thread could be started: read to its real end.
      system::error_code error;
      result_ = finish(run_carried(workers.empty() ? plan_.from : plan_.to, ~std::uint64_t{0}, error), error);
    }
    // The reads were positional: the handle's own stand where one reader's
    // would, behind the last byte taken.
    system::move_reads_to(plan_.file, reached_);
    return result_;
  }

 private:
  static constexpr std::uint64_t no_part = ~std::uint64_t{0};

  // Each thread has slots of its own, which it fills in turn: a thread that
  // has finished its part takes the next while the parts before still wait
  // for one that is slower (started later, or put off by the system); and
  // the output it keeps is written where it wrote the last but one, still
  // near in its caches. With one slot a thread and two more in a ring that
  // every thread filled, the threads spent a tenth of their time waiting
  // for a slot (abctally, 8 threads on 1 GiB), and with two a thread in such
  // a ring wordsift took an eighth longer on prose than with its own.
  static constexpr std::size_t slots_a_thread = 2;

  // A part's results, filled by its thread and written out by the writer,
  // who counts in `written` the parts it has written out of the slot.
  struct slot {
    std::unique_ptr<part_work> work;
    std::vector<char> output;
    std::uint64_t begin = 0, end = 0;  // the part
    std::uint64_t start = 0;           // where the work began (end: it did not)
    std::uint64_t stop = 0;            // where it stopped
    bool ended = false;                // the text ended within what it took
    handoff written{0};                // no_part: stop
  };
  // The slot a part's results are in, once `part` says which part.
  struct placement {
    std::size_t slot = 0;
    handoff part{no_part};
  };

  void stop_all() {
    stopping_.store(true);
    for (slot& s : slots_) s.written.set(no_part);
  }

  // The next part, its size after what the parts so far made: as large as
  // lets its output stay within the slot's bound, between a quarter of the
  // first size and twice it; fixed when the size is set for a test. (Up to
  // eight times, a part of a binary whose strings came thick outgrew its
  // bound early, and left the writer megabytes to take alone: 8 threads
  // took a tenth longer.)
  bool claim(std::uint64_t& part, std::uint64_t& begin, std::uint64_t& end) {
    std::lock_guard<std::mutex> hold(claiming_);
    if (next_offset_ >= plan_.to) return false;
    part = next_part_++;
    begin = next_offset_;
    end = begin + std::min(part_size_, plan_.to - begin);
    next_offset_ = end;
    return true;
  }

  void learn(std::uint64_t taken, std::size_t made) {
    if (!plan_.adapts || taken == 0) return;
    const double per_byte = static_cast<double>(made) / static_cast<double>(taken);
    const double fits = per_byte > 0 ? 0.75 * output_bound / per_byte : 1e18;
    const auto size = static_cast<std::uint64_t>(
        std::clamp(fits, static_cast<double>(plan_.part_size / 4), static_cast<double>(plan_.part_size * 2)));
    std::lock_guard<std::mutex> hold(claiming_);
    part_size_ = size;
  }

  // A worker: its next slot, once the writer is done with the part in it,
  // then the next part in it. A part is claimed only by a thread that has a
  // slot for it, so that every part before one a slot waits for is read,
  // or being read, already.
  void work(std::size_t thread) {
    byte_buffer block(system::file_block_size);
    std::array<std::uint64_t, slots_a_thread> filled{};  // the parts put in each slot so far
    std::uint64_t part = 0, begin = 0, end = 0;
    for (std::size_t turn = 0;; turn = (turn + 1) % slots_a_thread) {
      const std::size_t index = thread * slots_a_thread + turn;
      slot& s = slots_[index];
      if (s.written.wait_for(filled[turn], no_part) != filled[turn]) return;
      if (stopping_.load(std::memory_order_relaxed) || !claim(part, begin, end)) return;
      ++filled[turn];
      s.begin = begin;
      s.end = end;
      fill(s, block);
      learn(s.stop - s.start, s.output.size());
      placement& at = placed_[part % placed_.size()];
      at.slot = index;
      at.part.set(part);
      part_ready();
    }
  }

  // After a thread has put a part in its slot: it writes the parts that
  // are ready, in order, unless another is writing them, who then goes on
  // to this one. Each call asks for a round of writing; the thread whose
  // ask finds none pending writes, and goes round again as long as others
  // have asked meanwhile. So one thread at a time writes, no part is left
  // unwritten once it is ready, and no thread is woken to write: the
  // writing keeps no processor of its own. (Through the count's changes,
  // each writer sees what the threads before it wrote and put.)
  void part_ready() {
    if (asked_.fetch_add(1, std::memory_order_acq_rel) != 0) return;
    std::uint64_t rounds = 1;
    do {
      while (!done_ && placed_[next_to_write_ % placed_.size()].part.get() == next_to_write_ && write_next()) {
      }
      rounds = asked_.fetch_sub(rounds, std::memory_order_acq_rel) - rounds;
    } while (rounds != 0);
  }

  void fill(slot& s, byte_buffer& block) {
    s.work->restart();
    s.output.clear();
    s.ended = false;
    s.start = s.end;
    bool started = false;
    std::uint64_t at = s.begin;
    auto keep = [&s](std::string_view out) {
      s.output.insert(s.output.end(), out.begin(), out.end());
      return true;
    };
    while (at < s.end && !stopping_.load(std::memory_order_relaxed)) {
      const auto asked = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), s.end - at));
      const system::transfer t = read_fully(plan_.file, at, {block.data(), asked});
      std::span<char> bytes(block.data(), t.bytes);
      if (!started) {
        if (std::optional<std::size_t> first = s.work->start_in(bytes)) {
          started = true;
          s.start = at + *first;
          bytes = bytes.subspan(*first);
        }
      }
      at += t.bytes;
      if (started && !take_block(*s.work, bytes, keep)) {
        s.ended = true;  // stop: behind the block the text ended in, as one reader stops
        break;
      }
      // The writer meets a failure or a short file itself, from here.
      if (t.error || t.bytes < asked || s.output.size() >= output_bound) break;
    }
    s.stop = started ? at : s.end;
  }

  // Bytes from `from` up to `to` through the carried work, read here.
  run_end run_carried(std::uint64_t from, std::uint64_t to, system::error_code& error) {
    auto write = [this](std::string_view out) { return out.empty() || output_.write(out); };
    while (from < to) {
      std::span<char> bytes(block_.data(), static_cast<std::size_t>(std::min<std::uint64_t>(block_.size(), to - from)));
      const system::transfer t = read_fully(plan_.file, from, bytes);
      reached_ = from + t.bytes;
      bool wrote = true;
      auto checked = [&](std::string_view out) { return wrote = write(out); };
      if (!take_block(carried_, bytes.first(t.bytes), checked)) return wrote ? run_end::ended : run_end::write_failed;
      from += t.bytes;
      if (t.error) {
        error = t.error;
        return run_end::error;
      }
      if (t.bytes < bytes.size()) return run_end::short_file;
    }
    return run_end::reached;
  }

  static split_result finish(run_end how, system::error_code error) {
    if (how == run_end::error) return {read_status::error, error};
    return {};
  }

  // Writes the next part, whose results are in its slot: the bytes before
  // its work's start and those its work did not take go through the
  // carried work. False once the split is done: every part written, or the
  // output ended early (result_ says how).
  bool write_next() {
    slot& s = slots_[placed_[next_to_write_ % placed_.size()].slot];
    system::error_code error;
    run_end how = run_carried(s.begin, s.start, error);
    if (how != run_end::reached) return done(finish(how, error));
    if (s.start < s.end) {
      const std::string_view before = carried_.join(*s.work);
      if (!before.empty() && !output_.write(before)) return done({});
      if (!s.output.empty() && !output_.write({s.output.data(), s.output.size()})) return done({});
      if (s.ended) {
        reached_ = s.stop;
        return done({});
      }
      how = run_carried(s.stop, s.end, error);
      if (how != run_end::reached) return done(finish(how, error));
    }
    output_.joined();
    ++next_to_write_;
    const bool last = s.end >= plan_.to;
    s.written.set(s.written.get() + 1);  // the slot is its thread's again
    if (!last) return true;
    all_written_ = true;
    return done({});
  }

  bool done(split_result result) {
    result_ = result;
    done_ = true;
    stopping_.store(true);
    finished_.set(1);
    return false;
  }

  const split_plan& plan_;
  part_work& carried_;
  const split_output& output_;
  byte_buffer block_;
  std::vector<slot> slots_;
  // Where each part not yet written was put, by the part's number modulo
  // their count, one for each slot: no more parts than there are slots are
  // claimed and not yet written, so no two of them share a place.
  std::vector<placement> placed_;
  std::atomic<bool> stopping_{false};

  std::mutex claiming_;
  std::uint64_t next_part_ = 0;
  std::uint64_t next_offset_ = plan_.from;
  std::uint64_t part_size_ = 0;
  // The writing's own, for one thread at a time (part_ready).
  std::atomic<std::uint64_t> asked_{0};
  std::uint64_t next_to_write_ = 0;
  std::uint64_t reached_ = plan_.from;  // behind the last byte the writing has taken
  bool done_ = false, all_written_ = false;
  split_result result_;
  handoff finished_{0};  // 1: done
};

}  // namespace

split_settings split_settings_from_environment() {
  split_settings settings;
  const std::optional<std::uint64_t> asked = decimal_value(system::environment_variable("DOSTEXT_THREADS"));
  // Unset, the processors are counted only for a file that is split.
  settings.threads = asked && *asked > 0 ? static_cast<unsigned>(std::min<std::uint64_t>(*asked, 256)) : 0;
#ifdef DOSTEXT_FAULT_SEAM
  if (const std::optional<std::uint64_t> part = decimal_value(system::environment_variable("DOSTEXT_PART_SIZE"));
      part && *part > 0) {
    settings.part_size = *part;
    settings.smallest_file = 2 * *part;
    settings.adapts = false;
    settings.parts_a_thread = 1;
  }
#endif
  return settings;
}

std::optional<split_plan> plan_split(const stream& input, const split_settings& settings) {
  if (settings.threads == 1 || settings.part_size == 0) return std::nullopt;
  const std::optional<system::file_extent> extent = system::regular_file_extent(input.handle());
  if (!extent || extent->to < extent->from || extent->to - extent->from < settings.smallest_file) return std::nullopt;
  const unsigned threads = settings.threads > 0 ? settings.threads : std::min(system::usable_processors(), most_threads);
  if (threads < 2) return std::nullopt;
  const std::uint64_t parts = (extent->to - extent->from + settings.part_size - 1) / settings.part_size;
  const std::uint64_t most = parts / std::max<std::uint64_t>(settings.parts_a_thread, 1);
  if (parts < 2 || most < 2) return std::nullopt;
  split_plan plan{input.handle(), extent->from, extent->to, settings.part_size, threads, settings.adapts};
  if (most < plan.threads) plan.threads = static_cast<unsigned>(most);
  return plan;
}

split_result run_split(const split_plan& plan, part_work& carried,
                       const std::function<std::unique_ptr<part_work>()>& make_part, const split_output& output) {
  splitter split(plan, carried, make_part, output);
  return split.run();
}

}  // namespace platform
