#pragma once
// A stand-in web handler for the test prefix: the "http" and "https"
// schemes open with the test product, which records its command line (and
// so the address) and ends at once. Wine reads the schemes' commands from
// the machine's classes only; the prefix's own commands are put back at
// the end. Also: the processes of an executable name, and ending them.
#include <windows.h>

#include <tlhelp32.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "harness/paths.h"
#include "harness/process.h"
#include "harness/product_record.h"
#include "harness/ui_automation.h"

namespace kv::test {

class WebHandler {
public:
    explicit WebHandler(const std::string& record) {
        const std::string command = QuoteArg(ToolPath("testproduct")) + " /TP_LIFEMS=1 /TP_RECORD=" + record +
                                    " /TP_URL=\"%1\"";
        for (Scheme& s : schemes_) {
            s.saved = Read(s.key, s.had);
            ok_ = Write(s.key, command) && ok_;
        }
    }
    ~WebHandler() {
        for (const Scheme& s : schemes_) {
            if (s.had) Write(s.key, s.saved);
        }
    }
    WebHandler(const WebHandler&) = delete;
    WebHandler& operator=(const WebHandler&) = delete;
    bool Ok() const { return ok_; }

private:
    using Key = std::unique_ptr<std::remove_pointer_t<HKEY>, decltype(&RegCloseKey)>;
    struct Scheme {
        std::string key;
        std::string saved;
        bool had = false;
    };

    static std::string Read(const std::string& key, bool& had) {
        char value[1024] = {};
        DWORD size = sizeof value - 1;
        had = RegGetValueA(HKEY_LOCAL_MACHINE, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value, &size) ==
              ERROR_SUCCESS;
        return had ? std::string(value) : std::string();
    }
    static bool Write(const std::string& key, const std::string& command) {
        HKEY raw = nullptr;
        const LONG created =
            RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &raw, nullptr);
        const Key k(created == ERROR_SUCCESS ? raw : nullptr, &RegCloseKey);
        return k && RegSetValueExA(k.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                                   DWORD(command.size() + 1)) == ERROR_SUCCESS;
    }

    Scheme schemes_[2] = {{"Software\\Classes\\http\\shell\\open\\command", "", false},
                          {"Software\\Classes\\https\\shell\\open\\command", "", false}};
    bool ok_ = true;
};

// The command lines the handler was started with, once `count` are there
// (fewer at the deadline).
inline std::vector<std::string> HandlerStarts(const std::string& record, size_t count, unsigned deadlineMs) {
    std::vector<std::string> lines;
    WaitUntil(deadlineMs, [&] {
        lines.clear();
        for (const ProductEvent& e : ReadProductEvents(record))
            if (e.event == "Start") lines.push_back(e.Get("cmdline"));
        return lines.size() >= count;
    });
    return lines;
}

// The processes of this executable file name, now.
inline std::vector<DWORD> ProcessesNamed(const std::string& name) {
    std::vector<DWORD> pids;
    const HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE) return pids;
    PROCESSENTRY32 e{};
    e.dwSize = sizeof e;
    for (BOOL more = Process32First(snap, &e); more; more = Process32Next(snap, &e))
        if (lstrcmpiA(e.szExeFile, name.c_str()) == 0) pids.push_back(e.th32ProcessID);
    CloseHandle(snap);
    return pids;
}

// Terminates each and waits (at most `deadlineMs` each) for its end.
inline void EndProcesses(const std::vector<DWORD>& pids, unsigned deadlineMs) {
    for (DWORD pid : pids) {
        const HANDLE p = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
        if (p == nullptr) continue;
        TerminateProcess(p, 1);
        WaitForSingleObject(p, deadlineMs);
        CloseHandle(p);
    }
}

}  // namespace kv::test
