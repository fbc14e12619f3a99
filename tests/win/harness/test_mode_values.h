#pragma once
// The agent's test-mode values for one test, under the user's or the
// machine's key, removed again at the end. An elevated agent reads the
// machine's key only; an unelevated one the user's. Under Wine every
// process runs elevated.
#include <windows.h>

#include <cstdio>
#include <string>

#include "util/files/folder_security_win.h"
#include "util/win/owners_win.h"

namespace kv::test {

enum class TestModeRoot { User, Machine };

// Where an agent started by this process reads its test mode: it runs
// with the same token.
inline TestModeRoot AgentTestModeRoot() {
    return kv::ProcessIsElevated() ? TestModeRoot::Machine : TestModeRoot::User;
}

// Whether the process of that id runs elevated; false when it cannot be
// told.
inline bool ProcessIdIsElevated(DWORD pid) {
    const kv::KernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    HANDLE raw = nullptr;
    if (!process || !OpenProcessToken(process.get(), TOKEN_QUERY, &raw)) return false;
    const kv::KernelHandle token(raw);
    TOKEN_ELEVATION e{};
    DWORD size = 0;
    return GetTokenInformation(token.get(), TokenElevation, &e, sizeof e, &size) && e.TokenIsElevated != 0;
}

// A day as the test mode writes it: "09-DEC-2026".
inline std::string TestModeDay(const SYSTEMTIME& t) {
    static const char* const months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                         "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    char text[16];
    snprintf(text, sizeof text, "%02u-%s-%04u", unsigned(t.wDay), months[t.wMonth - 1], unsigned(t.wYear));
    return text;
}

inline std::string TodayTestModeDay() {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    return TestModeDay(t);
}

class TestModeValues {
public:
    // The three values under the root's key; Ok() when all were written.
    TestModeValues(TestModeRoot root, const std::string& mode, const std::string& date, const std::string& folder)
        : root_(root == TestModeRoot::Machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER) {
        HKEY key = nullptr;
        if (RegCreateKeyExA(root_, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS) return;
        ok_ = Set(key, "TestMode", mode) && Set(key, "TestModeDate", date) && Set(key, "TestModeURL", folder);
        RegCloseKey(key);
    }
    // Where the agent reads.
    TestModeValues(const std::string& mode, const std::string& date, const std::string& folder)
        : TestModeValues(AgentTestModeRoot(), mode, date, folder) {}
    ~TestModeValues() { RegDeleteKeyA(root_, kKey); }
    TestModeValues(const TestModeValues&) = delete;
    TestModeValues& operator=(const TestModeValues&) = delete;
    bool Ok() const { return ok_; }

private:
    static constexpr const char* kKey = "Software\\Brevandt\\Kavrix\\AutoUpdate";
    static bool Set(HKEY key, const char* name, const std::string& value) {
        return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                              DWORD(value.size() + 1)) == ERROR_SUCCESS;
    }
    HKEY root_;
    bool ok_ = false;
};

}  // namespace kv::test
