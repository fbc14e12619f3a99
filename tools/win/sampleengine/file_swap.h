#pragma once
// Puts a release's files into the product's folder so that a failure at
// any step leaves the folder as it was. Every new file is first written in
// full beside its final name ("name.~new"); then, name by name, the old
// file is moved aside ("name.~old") and the new one moved in; a failure
// moves back everything moved so far. The old files are deleted only at
// Commit. A file another program holds open cannot be moved, so it stops
// the swap, and the folder is put back.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine_log.h"

namespace sampleengine {

// One file of the release: its name in the folder, and its bytes: a file
// to copy, or a text written by the engine (when `source` is empty).
struct ReleaseFile {
    std::string name;
    std::string source;
    std::string content;
};

class FileSwap {
public:
    FileSwap(std::string folder, EngineLog& log) : folder_(std::move(folder)), log_(log) {}
    FileSwap(const FileSwap&) = delete;
    FileSwap& operator=(const FileSwap&) = delete;
    // Whatever was not committed is put back.
    ~FileSwap() { RollBack(); }

    // Writes every new file beside its final name, telling `onFile` the
    // name before each; false at the first failure (the reason logged).
    bool Stage(const std::vector<ReleaseFile>& files, const std::function<void(const std::string&)>& onFile);
    // Moves the old files aside and the new ones in, then moves aside the
    // `retired` files, which have no successor; false at the first failure,
    // with everything put back.
    bool SwapIn(const std::vector<std::string>& retired);
    // Puts the folder back as it was before Stage.
    void RollBack();
    // Keeps the new files and deletes the old ones moved aside.
    void Commit();
    // The bytes of the staged files.
    uint64_t Bytes() const { return bytes_; }

private:
    struct Step {
        std::string name;
        bool hasNew = false;
        bool oldMoved = false;
        bool newMoved = false;
    };
    std::string Path(const std::string& name, const char* suffix = "") const { return folder_ + "\\" + name + suffix; }
    bool ClearName(const std::string& path);
    bool MoveStep(Step& step);

    std::string folder_;
    EngineLog& log_;
    std::vector<Step> steps_;
    uint64_t bytes_ = 0;
    bool committed_ = false;
};

}  // namespace sampleengine
