#pragma once
// What the engine did, line by line: each line goes to the trace channel
// at once (out/tools/kvtrace.exe shows it) and is kept, to be appended to
// "Setup.log" in the product's folder once that folder is known. The last
// line of a failed run says why it failed.
#include <string>
#include <vector>

namespace sampleengine {

constexpr const char* kLogFileName = "Setup.log";

class EngineLog {
public:
    // `what` starts every block in the log file ("install Sample Notes 1.0.0.0").
    void Start(const std::string& what);
    void Line(const std::string& text);
    // The reason of a failure: logged, and kept for the progress window.
    void Failure(const std::string& text);
    const std::string& LastFailure() const { return failure_; }
    // Appends the kept lines to folder\Setup.log (a link at that name is
    // never written through) and forgets them; false when it cannot.
    bool SaveTo(const std::string& folder);

private:
    std::vector<std::string> lines_;
    std::string failure_;
};

}  // namespace sampleengine
