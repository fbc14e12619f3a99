// The agent copy: the first segment's program image and header blocks
// with a trailer that marks it as the auto-update agent.
#include <windows.h>

#include <new>

#include "package/unpack_parts_win.h"
#include "util/files.h"
#include "util/kdebug.h"
#include "util/path_text.h"
#include "util/text_numbers.h"

namespace kv::unpack {

void WriteAgentCopy(const ByteSource& src, const std::string& firstPath, uint64_t firstEntryOffset,
                    const std::string& destDir, const std::string& agentName) {
    const std::string name = ExtractFileName(agentName);
    if (!IsPlainFileName(name) || firstEntryOffset == 0 || firstEntryOffset > src.Size()) return;
    TPackTrailer trailer;
    ReadTrailer(src, trailer);
    std::string image;
    try {
        image.resize(size_t(firstEntryOffset));
    } catch (const std::bad_alloc&) {
        return;
    }
    if (src.ReadAt(0, &image[0], image.size()) != image.size()) return;
    const std::string target = destDir + "\\" + name;
    WriteFileText(target, AgentCopyBytes(std::move(image), trailer), FileDosDateTime(firstPath), false);
    TraceLine(IntToStr(int64_t(GetCurrentProcessId())) + " New AU-Agent: " + target);
}

}  // namespace kv::unpack
