#pragma once
// An environment variable changed for the processes a test starts, put
// back when the owner goes (see harness.h). Name and value are UTF-8.
#include <windows.h>

#include <string>

#include "harness/wide_text.h"

namespace kv::test {

// An environment variable changed for the processes the test starts.
class EnvOverride {
public:
    EnvOverride(const std::string& name, const std::string& value) : name_(name) {
        std::wstring buf(32768, L'\0');
        const DWORD n = GetEnvironmentVariableW(Wide(name).c_str(), &buf[0], DWORD(buf.size()));
        had_ = n > 0 && n < buf.size();
        if (had_) old_.assign(buf, 0, n);
        SetEnvironmentVariableW(Wide(name).c_str(), Wide(value).c_str());
    }
    ~EnvOverride() { SetEnvironmentVariableW(Wide(name_).c_str(), had_ ? old_.c_str() : nullptr); }
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;

private:
    std::string name_;
    std::wstring old_;
    bool had_ = false;
};

}  // namespace kv::test
