#pragma once
// What the setup end-to-end tests share: packages around the real stub
// with the test engine as their engine, the engine's record, the stub's
// temp folder, and answering the stub's message boxes like a user.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "harness/engine_record.h"
#include "harness/harness.h"
#include "kvpack/kvpack.h"
#include "util/files/file_date.h"
#include "util/system/system_folders.h"

namespace kv::test::setup {

constexpr unsigned kRunMs = 90000;     // a whole setup under emulation
constexpr unsigned kBoxMs = 60000;     // the stub reaches a question within this
constexpr unsigned kGoneMs = 60000;    // the self-delete batch has done its work
constexpr const char* kBoxClass = "KMsgBox";

// A file's last write time as the packed local DOS date and time the
// builder stores and the engine records; 0 when it cannot be read.
inline uint32_t DosStampOf(const std::string& path) { return uint32_t(kv::FileDosDateTime(path)); }

// The stub's main temporary folder: named after the time half of its
// file's DOS stamp.
inline std::string SetupFolderOf(const std::string& stubPath) {
    return kv::TempFolder(true) + "SETUP_" + std::to_string(DosStampOf(stubPath) & 0xFFFFu);
}

inline std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// The text of a box (its Rich Edit control).
inline std::string BoxText(HWND box) { return ControlText(FindChildOfClass(box, "RICHEDIT")); }

// The box of the process once its buttons are there; null at the deadline.
inline HWND WaitForBox(DWORD pid, unsigned deadlineMs) {
    const HWND box = WaitForTopLevelWindow(kBoxClass, deadlineMs, pid);
    if (box == nullptr) return nullptr;
    return WaitUntil(deadlineMs, [&] { return !ListButtons(box).empty(); }) ? box : nullptr;
}

// Clicks the button whose caption is `caption` ("&OK", "&No" ...).
inline bool Answer(HWND box, const std::string& caption) {
    for (const ButtonInfo& b : ListButtons(box))
        if (b.caption == caption) return ClickButton(b.window) && WaitForWindowGone(box, kBoxMs);
    ADD_FAILURE() << "no button " << caption << " in the box";
    return false;
}

// Every box a process left open is closed, so that it can end.
inline void CloseBoxes(DWORD pid) {
    if (pid != 0) CloseTopLevelWindows(kBoxClass, pid, kBoxMs);
}

// A folder of the test with a sample product and the package built from
// it: the real stub, the test engine as "Engine.exe*" + `engineArgs`.
class SetupPackage {
public:
    SetupPackage() {
        EXPECT_TRUE(dir_.Valid());
        EXPECT_TRUE(WriteWholeFile(dir_.File("readme.txt"), "sample product file\r\n"));
        EXPECT_TRUE(WriteWholeFile(dir_.File("data.bin"), Noise(20000, 7)));
        spec.stubPath = StubPath();
        spec.outputPath = dir_.File("setup.exe");
        spec.enginePath = ToolPath("testengine");
        spec.engineName = "Engine.exe";
        spec.inputs.push_back({dir_.File("readme.txt"), ""});
        spec.inputs.push_back({dir_.File("data.bin"), ""});
    }

    // Bytes that do not compress.
    static std::string Noise(size_t size, uint32_t seed) {
        std::string s(size, '\0');
        for (char& c : s) {
            seed = seed * 1103515245u + 12345u;
            c = char(seed >> 16);
        }
        return s;
    }

    bool Build() {
        std::string error;
        written.clear();
        const bool ok = pack::BuildPackage(spec, error, &written);
        EXPECT_TRUE(ok) << error;
        return ok;
    }

    const TempDir& Dir() const { return dir_; }
    std::string Record() const { return dir_.File("record.txt"); }
    // The switch that makes the engine record its run beside the package.
    std::string RecordSwitch() const { return "/TE_RECORD=" + Record(); }

    pack::PackageSpec spec;
    std::vector<std::string> written;

private:
    TempDir dir_;
};

// A started stub; its boxes are closed and it is ended if a test leaves
// it running.
class StubRun {
public:
    ~StubRun() {
        CloseBoxes(process_.Pid());
        process_.Wait(kBoxMs);
    }
    bool Start(const std::string& exe, const std::string& args, const std::string& dir) {
        return process_.Start(QuoteArg(exe) + (args.empty() ? "" : " " + args), dir);
    }
    // The exit code once it has ended by the deadline; 0xDEADBEEF otherwise.
    uint32_t ExitCode(unsigned deadlineMs = kRunMs) {
        uint32_t code = 0xDEADBEEF;
        if (!process_.Wait(deadlineMs) || !process_.ExitCode(code)) return 0xDEADBEEF;
        return code;
    }
    ChildProcess& Process() { return process_; }
    DWORD Pid() const { return process_.Pid(); }

private:
    ChildProcess process_;
};

// A folder someone keeps their files in.
class Precious {
public:
    explicit Precious(const std::string& path) : path_(path) {
        EXPECT_TRUE(CreateDirectoryA(path.c_str(), nullptr));
        EXPECT_TRUE(CreateDirectoryA((path + "\\inner").c_str(), nullptr));
        EXPECT_TRUE(WriteWholeFile(path + "\\precious.txt", "precious"));
        EXPECT_TRUE(WriteWholeFile(path + "\\inner\\deep.txt", "deep"));
    }
    const std::string& Path() const { return path_; }
    // Everything is there as made, and nothing else (no extracted file,
    // no copy of the stub).
    void ExpectIntact() const {
        EXPECT_EQ(ListFolder(path_), (std::vector<std::string>{"inner", "precious.txt"})) << path_;
        EXPECT_EQ(ListFolder(path_ + "\\inner"), std::vector<std::string>{"deep.txt"});
        EXPECT_EQ(ReadWholeFile(path_ + "\\precious.txt"), "precious");
        EXPECT_EQ(ReadWholeFile(path_ + "\\inner\\deep.txt"), "deep");
    }

private:
    std::string path_;
};

// Whatever a test planted at the name goes at its end: a link as a link.
class Planted {
public:
    explicit Planted(const std::string& path) : path_(path) {}
    ~Planted() {
        if (FileExists(path_)) {
            SetFileAttributesA(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(path_.c_str());
        } else {
            RemoveTree(path_);
        }
    }
    Planted(const Planted&) = delete;
    Planted& operator=(const Planted&) = delete;

private:
    std::string path_;
};

}  // namespace kv::test::setup
