// The DOS primitives' block sizes. Code, data, buffers, heap and stack
// share one 64 KiB segment, so blocks are small. rustik's filter takes
// tens of bytes of heap per byte of its input block (its buffers follow the
// block and a carried word, and a translation may be ten times the word),
// so 128 bytes are read at a time; output goes out in blocks of 512 bytes,
// a disk sector.
#include "system.h"

namespace platform::system {

const std::size_t input_block_size = 128;
const std::size_t output_block_size = 512;
const std::size_t file_block_size = 128;

}  // namespace platform::system
