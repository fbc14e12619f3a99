// RunCaptured: which program it starts (the one named by its full path, a
// bare name only from the system folder, never a decoy at the prefix of a
// path with blanks or beside this program) and when it stops waiting (a
// child that ends with 259, a grandchild that lives on, a child that reads
// its standard input).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "fresh_process.h"
#include "harness/harness.h"
#include "util/process/exec_pipe.h"
#include "util/system/system_folders.h"

namespace {

using namespace kv::test;

constexpr unsigned kEndMs = 60000;  // a process start under emulation is slow
constexpr uint32_t kDecoyExitCode = 86;

std::string ChildProgram() { return BuildDir() + "\\tests\\win\\proc_child\\kv_procchild.exe"; }

struct Capture {
    bool ok = false;
    uint32_t code = 12345;
    std::string out, err;
};

// RunCaptured on a thread of its own, so that a capture that never ends
// fails the test instead of holding it: false when it has not returned by
// the deadline. The result is shared with the thread, which may be ended
// while it writes.
bool CaptureWithin(const std::string& command, const std::string& parameters, Capture& result) {
    const auto shared = std::make_shared<Capture>();
    WorkerThread worker([shared, command, parameters] {
        shared->ok = kv::RunCaptured(command, parameters, SW_HIDE, shared->code, shared->out, shared->err, 0);
    });
    if (!worker.Wait(kEndMs)) return false;
    result = *shared;
    return true;
}

// ---- Which program starts -------------------------------------------------

TEST(RunCapturedStart, AFullPathWithBlanksRunsThatProgramAndNotThePrefix) {
    TempDir dir;
    ASSERT_TRUE(dir.Valid());
    ASSERT_TRUE(CreateDirectoryA(dir.File("John Smith").c_str(), nullptr));
    const std::string child = dir.File("John Smith\\kv child.exe");
    ASSERT_TRUE(CopyFileTo(ChildProgram(), child));
    const Decoy decoy(dir.File("John.exe"));
    ASSERT_TRUE(decoy.Planted());
    for (const std::string& command : {child, "\"" + child + "\""}) {
        Capture c;
        ASSERT_TRUE(CaptureWithin(command, "--out fine --exit 0", c)) << command;
        EXPECT_TRUE(c.ok) << command << ": " << c.code << " " << c.err;
        EXPECT_EQ(c.out, "fine") << command;
    }
    EXPECT_FALSE(decoy.Ran()) << decoy.Runs();
}

// In a copy of this program whose folder (also its current folder) holds
// decoys named like the system's programs and one that only lies there.
TEST(RunCapturedBareFresh, BareNamesComeFromTheSystemFolderOnly) {
    if (!InFreshRun("RunCapturedBareFresh")) GTEST_SKIP() << "runs in a fresh process of RunCapturedStart";
    const std::string here = kv::ProgramFolder(true);
    for (const char* name : {"cmd.exe", "tasklist.exe", "kv_only_here.exe"})
        ASSERT_TRUE(FileExists(here + name)) << "no decoy " << name << " beside the program";

    Capture c;
    ASSERT_TRUE(CaptureWithin("cmd.exe", "/c echo hello", c));
    EXPECT_TRUE(c.ok) << c.code << " " << c.err;
    EXPECT_EQ(c.out, "hello\r\n");

    ASSERT_TRUE(CaptureWithin("tasklist.exe", "/FO csv", c));
    EXPECT_NE(c.code, kDecoyExitCode);
    EXPECT_EQ(c.out.find("decoy"), std::string::npos) << c.out;

    // Not in the system folder: not started at all.
    ASSERT_TRUE(CaptureWithin("kv_only_here.exe", "", c));
    EXPECT_FALSE(c.ok);
    EXPECT_EQ(c.code, kv::kCaptureStartFailed);
    EXPECT_EQ(c.err.rfind("kv_only_here.exe --- ", 0), 0u) << c.err;
}

TEST(RunCapturedStart, BareNamesComeFromTheSystemFolderOnly) {
    TempDir dir;
    ASSERT_TRUE(dir.Valid());
    char self[MAX_PATH + 1];
    const DWORD n = GetModuleFileNameA(nullptr, self, MAX_PATH);
    ASSERT_TRUE(n > 0 && n < MAX_PATH);
    const std::string copy = dir.File("kv_bare_names.exe");
    ASSERT_TRUE(CopyFileTo(std::string(self, n), copy));
    const Decoy cmd(dir.File("cmd.exe")), tasklist(dir.File("tasklist.exe")), onlyHere(dir.File("kv_only_here.exe"));
    ASSERT_TRUE(cmd.Planted() && tasklist.Planted() && onlyHere.Planted());

    EXPECT_TRUE(RunSuiteInFreshProcess("RunCapturedBareFresh", 180000, copy, dir.Path()));
    EXPECT_FALSE(cmd.Ran()) << cmd.Runs();
    EXPECT_FALSE(tasklist.Ran()) << tasklist.Runs();
    EXPECT_FALSE(onlyHere.Ran()) << onlyHere.Runs();
}

// ---- When the capture ends ------------------------------------------------

TEST(RunCapturedEnd, AChildThatEndsWithCode259HasEnded) {
    Capture c;
    ASSERT_TRUE(CaptureWithin(ChildProgram(), "--out x --exit 259", c));
    EXPECT_FALSE(c.ok);
    EXPECT_EQ(c.code, 259u);
    EXPECT_EQ(c.out, "x");
}

TEST(RunCapturedEnd, AGrandchildThatLivesOnDoesNotHoldTheCapture) {
    for (const char* how : {"--grandchild", "--grandchild-holding"}) {
        SCOPED_TRACE(how);
        Capture c;
        ASSERT_TRUE(CaptureWithin(ChildProgram(), std::string(how) + " 120000 --exit 0", c));
        EXPECT_TRUE(c.ok) << c.code << " " << c.err;
        ASSERT_EQ(c.out.rfind("grandchild ", 0), 0u) << c.out;
        const DWORD pid = DWORD(std::strtoul(c.out.c_str() + 11, nullptr, 10));
        const kv::KernelHandle grandchild(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid));
        ASSERT_TRUE(grandchild) << pid;
        // The capture ended with the child, while the grandchild still runs.
        EXPECT_EQ(WaitForSingleObject(grandchild.get(), 0), DWORD(WAIT_TIMEOUT));
        TerminateProcess(grandchild.get(), 0);
        WaitForSingleObject(grandchild.get(), kEndMs);
    }
}

TEST(RunCapturedEnd, StandardInputIsEmpty) {
    Capture c;
    ASSERT_TRUE(CaptureWithin(ChildProgram(), "--read-stdin --exit 0", c));
    EXPECT_TRUE(c.ok) << c.code << " " << c.err;
    EXPECT_EQ(c.out, "stdin 0");
}

}  // namespace
