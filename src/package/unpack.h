#pragma once
// The unpacker: extracts every file entry of a setup package (one file or
// a set of segment files) into a folder, finds the entry that marks the
// setup engine, and writes the agent copy of the stub when asked. Main
// thread only; pumps window messages while it works.
#include <string>

#include "util/progress.h"
#include "util/text_error.h"

namespace kv {

// A compressed entry that does not inflate (damaged data, or no memory
// for the result). The one error that leaves the unpacker; the setup flow
// reports it to the user.
class DecompressionError : public TextError {
public:
    using TextError::TextError;
};

// How one run of the unpacker ended. Only a complete run leaves an engine
// command to start: a run that ended any other way may have left a
// partial set of files, and an installer started on those would report a
// broken install as a success.
enum class UnpackResult {
    Complete,     // every segment reached was read and written whole
    Damaged,      // crcOk false: a checksum, a block past its segment's end,
                  // a missing first file, or an engine name that is not a
                  // plain file name
    WriteFailed,  // a file (or the agent copy) could not be written whole, or
                  // the folder could not be named: the message was shown (the
                  // first time in the process) and nothing more was extracted
    Stopped,      // the caller asked to stop; checked after every entry
    Cancelled,    // the user cancelled a disk prompt
};

// The result's name for trace lines.
const char* UnpackResultName(UnpackResult result);

// Asked after every entry and before every further segment; true stops
// the run there. The caller's way to pass on a closed window.
using UnpackStopCheck = bool (*)();

// Extracts `packagePath` (and its further segments) into `destDir`.
// `crcOk` comes back true when every segment reached passed its checksum
// and no block ran past its segment's end; false also when the first file
// is missing or the engine's name has a folder part. `engineCommand` is
// the header text that marked the engine (for example "Engine.exe*"),
// empty when none did and whenever the result is not Complete.
// `agentName`: file name of the agent copy, empty for none. `stop`: may
// be null.
UnpackResult UnpackPackage(const std::string& packagePath, const std::string& destDir, const std::string& agentName,
                           bool& crcOk, TProgBarShowProc progress, const std::string& diskPrompt,
                           const std::string& promptCaption, const std::string& promptButtons, int charset,
                           bool forcePrompt, std::string& engineCommand, UnpackStopCheck stop = nullptr);

}  // namespace kv
