// Block sizes of the streams on POSIX systems and on Windows. Reads of
// 64 KiB, a pipe's whole buffer, stay in the second-level cache through
// rustik's passes (measured on Linux, Zen 5: 4 to 7% faster than 32 KiB
// on page-cached prose, and 128 KiB no faster), and each
// ReadFile or WriteFile too is a call into the system worth amortising
// (measured under wine on a 260 MB text, reads of 8 KiB are slower and
// reads of 128 or 512 KiB no faster than 32 KiB). DOS has its own
// (dos/block_sizes.cpp), and so does WASI (wasi/block_sizes.cpp).
#include "system.h"

namespace platform::system {

const std::size_t input_block_size = 64 * 1024;
const std::size_t output_block_size = 64 * 1024;
// A pass over a file's bytes that takes each once is dearer in calls than
// in cache misses: 128 KiB a read measured a tenth to an eighth faster
// than 32 KiB, for a pass that counts the bytes and for one that copies.
const std::size_t file_block_size = 128 * 1024;

}  // namespace platform::system
