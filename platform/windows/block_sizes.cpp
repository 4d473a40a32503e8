// Block sizes of the streams on Windows: the same as on Linux. Each ReadFile
// or WriteFile is a call into the system worth amortising; measured under
// wine on a 260 MB text, reads of 8 KiB are slower and reads of 128 or
// 512 KiB no faster than these.
#include "system.h"

namespace platform::system {

const std::size_t input_block_size = 32 * 1024;
const std::size_t output_block_size = 64 * 1024;
// A pass over a file's bytes that takes each once is dearer in calls than
// in cache misses: 128 KiB a read measured about a tenth faster than 32 KiB.
const std::size_t file_block_size = 128 * 1024;

}  // namespace platform::system
