#pragma once
// An environment variable changed for the processes a test starts, put
// back when the owner goes (see harness.h).
#include <windows.h>

#include <string>

namespace kv::test {

// An environment variable changed for the processes the test starts.
class EnvOverride {
public:
    EnvOverride(const std::string& name, const std::string& value) : name_(name) {
        char buf[32768];
        const DWORD n = GetEnvironmentVariableA(name.c_str(), buf, sizeof buf);
        had_ = n > 0 && n < sizeof buf;
        if (had_) old_.assign(buf, n);
        SetEnvironmentVariableA(name.c_str(), value.c_str());
    }
    ~EnvOverride() { SetEnvironmentVariableA(name_.c_str(), had_ ? old_.c_str() : nullptr); }
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;

private:
    std::string name_, old_;
    bool had_ = false;
};

}  // namespace kv::test
