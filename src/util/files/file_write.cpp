/*
 * Chunk size example: 5 MiB gives 512 KiB chunks, and 50 MiB is capped at 1 MiB.
 */
#include "util/files/file_write.h"

namespace kv {

size_t WriteChunkSize(size_t total) {
    const size_t tenth = total / 10;
    if (tenth <= MinWriteChunk) return total < MinWriteChunk ? total : MinWriteChunk;
    return tenth < MaxWriteChunk ? tenth : MaxWriteChunk;
}

}  // namespace kv
