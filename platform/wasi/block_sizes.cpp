// The WASI primitives' block sizes: the hosted systems' streams, and
// larger blocks of files. Under node each read is a call out of the
// program into the host, dearer than a system call: 256 KiB a read
// measured 5% faster than 128 KiB over a whole run of abctally on 128 MiB
// of prose (512 KiB and 1 MiB no faster). The block lies in the memory
// the programs start with (cmake/wasi.cmake), which it leaves room in.
#include "system.h"

namespace platform::system {

const std::size_t input_block_size = 64 * 1024;
const std::size_t output_block_size = 64 * 1024;
const std::size_t file_block_size = 256 * 1024;

}  // namespace platform::system
