#pragma once
// The agent copy of the stub that the unpacker writes when asked.
// Internal to the unpacker.
#include <cstdint>
#include <string>

#include "package/byte_source.h"
#include "package/unpack.h"

namespace kv::unpack {

// Writes the agent copy of the open first segment `src` (read up to
// `firstEntryOffset`) as destDir\`agentName`'s file-name part, dated like
// `firstPath`, and traces it. Does nothing for a name that is not a plain
// file name or without a first entry offset. False when the copy could
// not be written (reported as a failed write).
bool WriteAgentCopy(const ByteSource& src, const std::string& firstPath, uint64_t firstEntryOffset,
                    const std::string& destDir, const std::string& agentName, UnpackReporter& reporter);

}  // namespace kv::unpack
