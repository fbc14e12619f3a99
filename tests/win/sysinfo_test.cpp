// System information under Wine: the version record and its correction,
// the probes, registry, names, version resources, folders, error texts,
// windows and the screen.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "fresh_process.h"
#include "harness/harness.h"
#include "sysprobe_util.h"
#include "util/files/exe_version.h"
#include "util/system/clock.h"
#include "util/system/os_version.h"
#include "util/system/os_version_win.h"
#include "util/system/registry.h"
#include "util/system/system_folders.h"
#include "util/system/user_names.h"
#include "util/system/win64.h"
#include "util/trace/trace_channel.h"
#include "util/ui/window_helpers_win.h"
#include "util/win/last_error_win.h"
#include "util/win/owners_win.h"
#include "util/win/system_library_win.h"

namespace {

using namespace kv::test;

// Returns the first count dot-separated fields of version, joined by dots, or the whole string if
// it has fewer. For example "10.0.19041.1" with count 2 gives "10.0" and with count 3 gives
// "10.0.19041", while "6.1" with count 3 stops at the missing dot and gives "6.1".
std::string FirstFields(const std::string& version, int count) {
    std::string out;
    size_t start = 0;
    for (int i = 0; i < count; ++i) {
        const size_t dot = version.find('.', start);
        // Only fields after the first get a leading dot, and when no dot follows, substr takes the
        // rest of the string.
        out += (i ? "." : "") + version.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return out;
}

// Each row runs the probe, which carries the stub's manifest, as a fresh
// process told by Wine to be that Windows. Wine honours the manifest: to
// a program declaring support up to 8.1, Windows 10 reports itself as 6.3.
TEST(OsVersionUnderWine, DescribeOSPerReportedVersion) {
    // One row per Wine version name: reported is the version the probe sees from Windows, and
    // name, kind and the three flags are what DescribeOS must return for it.
    struct Case {
        const char* wine;
        const char* reported;
        const char* version;  // nullptr: the system library's product version
        const char* name;
        uint32_t kind;
        bool xp, win8, server;
    } cases[] = {
        {"win81", "6.3", nullptr, "10.64", 0x400000, false, true, false},
        {"win10", "6.3", nullptr, "10.64", 0x400000, false, true, false},
        {"win8", "6.2", "6.2", "8.64", 0x10000, false, true, false},
        {"vista", "6.0", "6.0", "Vista.64", 512, false, false, false},
        {"winxp", "5.1", "5.1", "XP", 32, true, false, false},
        {"win2008", "6.0", "6.0", "2008.64", 8192, false, false, true},
        {"win2003", "5.2", "5.2", "XP.64", 256, false, false, true},
    };
    // Holds every copied probe and its report file for the whole loop.
    TempDir dir;
    ASSERT_TRUE(dir.Valid());
    for (const Case& c : cases) {
        // Each row gets its own executable name, so the Wine version set for that name through
        // WineAppDefaults applies to this copy only.
        const std::string exe = std::string("kv_probe_") + c.wine + ".exe";
        ASSERT_TRUE(CopyFileTo(SysProbePath(), dir.File(exe)));
        WineAppDefaults as(exe);
        ASSERT_TRUE(as.SetVersion(c.wine));
        // The probe writes key and value pairs to the report file, and an empty result means it
        // did not run or wrote nothing.
        auto r = RunProbe(dir.File(exe), dir.File(std::string(c.wine) + ".txt"));
        ASSERT_FALSE(r.empty()) << c.wine;
        EXPECT_EQ(r["reported"], c.reported) << c.wine;
        const std::string product = r["kernel32Product"];
        ASSERT_FALSE(product.empty()) << c.wine;
        // Rows with a null version take the expected version from the first two fields of
        // kernel32's product version.
        const std::string version = c.version ? c.version : FirstFields(product, 2);
        if (!c.version) {
            // The under-reported record is replaced from the product version.
            EXPECT_EQ(r["record"], FirstFields(product, 3)) << c.wine;
            // Both the 8.1 and the 10 setting report 6.3 to the probe, yet the version must come
            // out as 10.0 from kernel32's product version.
            EXPECT_EQ(version, "10.0") << c.wine;
        }
        EXPECT_EQ(r["version"], version) << c.wine;
        EXPECT_EQ(r["name"], c.name) << c.wine;
        EXPECT_EQ(r["kind"], std::to_string(c.kind)) << c.wine;
        // GetOSKind must agree with the kind inside DescribeOS's description.
        EXPECT_EQ(r["osKind"], r["kind"]) << c.wine;
        // The record size is the same for every Windows version Wine imitates.
        EXPECT_EQ(r["recordSize"], "148") << c.wine;
        EXPECT_EQ(r["isNT"], "1") << c.wine;
        EXPECT_EQ(r["isXP"], c.xp ? "1" : "0") << c.wine;
        EXPECT_EQ(r["isWin8OrLater"], c.win8 ? "1" : "0") << c.wine;
        EXPECT_EQ(r["isServer"], c.server ? "1" : "0") << c.wine;
        EXPECT_EQ(r["is64"], "1") << c.wine;  // a 32-bit process in a 64-bit prefix
    }
}

// Version, service pack and build are fixed for Wine's Windows 7, but the name and kind are chosen
// by the probe's own isServer answer.
TEST(OsVersionUnderWine, Windows7NameFollowsTheServerProbe) {
    // Wine's Windows 7 reports a server product type in some set-ups; the
    // name must follow whatever the probe says.
    TempDir dir;
    ASSERT_TRUE(dir.Valid());
    ASSERT_TRUE(CopyFileTo(SysProbePath(), dir.File("kv_probe_win7.exe")));
    WineAppDefaults as("kv_probe_win7.exe");
    ASSERT_TRUE(as.SetVersion("win7"));
    auto r = RunProbe(dir.File("kv_probe_win7.exe"), dir.File("r.txt"));
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r["version"], "6.1");
    EXPECT_EQ(r["servicePack"], "Service Pack 1");
    EXPECT_EQ(r["build"], "7601");
    const bool server = r["isServer"] == "1";
    EXPECT_EQ(r["name"], server ? "2008R2.64" : "7.64");
    EXPECT_EQ(r["kind"], server ? std::to_string(0x4000) : "2048");
}

// Runs in the test process itself, without a Wine version override, and checks only that the
// probes agree with each other and give something.
TEST(SystemProbes, InThisProcess) {
    EXPECT_TRUE(kv::IsNT());
    EXPECT_TRUE(kv::Is64BitWindows());
    EXPECT_EQ(kv::GetOSVersionInfo().dwOSVersionInfoSize, 148u);
    const kv::OsDescription d = kv::DescribeOS();
    EXPECT_EQ(kv::GetOSKind(), d.kind);
    EXPECT_NE(d.kind, 0u);
    EXPECT_FALSE(d.name.empty());
}

// ---- Registry -----------------------------------------------------------

class RegistryValues : public ::testing::Test {
protected:
    // The process id in the key name keeps concurrent test runs from sharing one key, and a failed
    // create stops the test before its body runs.
    void SetUp() override {
        sub_ = "Software\\KavrixTest" + std::to_string(GetCurrentProcessId());
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, sub_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_,
                                  nullptr),
                  ERROR_SUCCESS);
    }
    // key_ is null when the create failed. RegDeleteKeyA removes only a key without sub-keys, and
    // this fixture creates none.
    void TearDown() override {
        if (key_) RegCloseKey(key_);
        RegDeleteKeyA(HKEY_CURRENT_USER, sub_.c_str());
    }
    // Stores the bytes exactly as given, embedded NULs included, so string values must carry their
    // own terminator.
    void Set(const char* name, DWORD type, const std::string& bytes) {
        ASSERT_EQ(RegSetValueExA(key_, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()), DWORD(bytes.size())),
                  ERROR_SUCCESS);
    }

    std::string sub_;
    HKEY key_ = nullptr;
};

TEST_F(RegistryValues, EachTypeAsText) {
    using namespace std::string_literals;
    // The s suffix keeps the trailing NUL inside the string, so it is written as the value's
    // terminator.
    Set("sz", REG_SZ, "hello\0"s);
    Set("expand", REG_EXPAND_SZ, "%TEMP%\\x\0"s);
    // Little-endian bytes: 0x2a + 0x01 * 256 = 42 + 256 = 298, the decimal text expected below.
    Set("dword", REG_DWORD, "\x2a\x01\x00\x00"s);
    // The expected text "a<0>b" shows a list as its strings joined by "<0>", with the final empty
    // terminator dropped.
    Set("multi", REG_MULTI_SZ, "a\0b\0\0"s);
    // Binary data is read as text only up to its first NUL, so "AB\0CD" comes back as "AB".
    Set("binary", REG_BINARY, "AB\0CD"s);
    struct Case { const char* path; const char* value; std::string want; } cases[] = {
        {"", "sz", "hello"},
        {"", "expand", "%TEMP%\\x"},
        {"", "dword", "298"},
        {"", "multi", "a<0>b"},
        {"", "binary", "AB"},
        {"", "missing", "DEF"},
    };
    for (const Case& c : cases) {
        // The same key by its HKCU path and by the bare sub-key path.
        EXPECT_EQ(kv::ReadRegistryValue("HKCU\\" + sub_, c.value, "DEF", false), c.want) << c.value;
        EXPECT_EQ(kv::ReadRegistryValue(sub_, c.value, "DEF", false), c.want) << c.value;
        // Surrounding spaces and a lower-case full root name must be accepted like the short form.
        EXPECT_EQ(kv::ReadRegistryValue(" hkey_current_user\\" + sub_ + " ", c.value, "DEF", false), c.want)
            << c.value;
    }
    // The same sub-key under HKLM does not exist, so the default comes back.
    EXPECT_EQ(kv::ReadRegistryValue("HKLM\\" + sub_, "sz", "DEF", false), "DEF");  // another root
    // A missing key gives the default just as a missing value does.
    EXPECT_EQ(kv::ReadRegistryValue(sub_ + "\\NoSuchKey", "sz", "DEF", false), "DEF");
}

TEST_F(RegistryValues, RootAloneOpensTheRootItself) {
    const std::string name = "KavrixRootValue" + std::to_string(GetCurrentProcessId());
    // Five bytes: the four letters of "root" and the terminating NUL.
    ASSERT_EQ(RegSetValueExA(HKEY_CURRENT_USER, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>("root"), 5),
              ERROR_SUCCESS);
    EXPECT_EQ(kv::ReadRegistryValue("HKCU", name, "DEF", false), "root");
    EXPECT_EQ(kv::ReadRegistryValue("HKEY_CURRENT_USER", name, "DEF", false), "root");
    // Runs even if a check above failed, because EXPECT_EQ does not leave the test.
    RegDeleteValueA(HKEY_CURRENT_USER, name.c_str());
    // A root opened this way is not closed: it still works afterwards.
    EXPECT_EQ(kv::ReadRegistryValue("HKCU\\" + sub_, "nothing", "DEF", false), "DEF");
    // Opening the sub-key directly afterwards shows the HKCU handle is still usable.
    HKEY probe = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, sub_.c_str(), 0, KEY_READ, &probe), ERROR_SUCCESS);
    if (probe) RegCloseKey(probe);
}

// A 32-bit process reads the 32-bit view of HKLM\Software unless it asks
// for the 64-bit one.
TEST(RegistryViews, SixtyFourBitViewFlag) {
    const std::string sub = "Software\\KavrixViewTest" + std::to_string(GetCurrentProcessId());
    // A failed ASSERT_EQ here leaves only the lambda, not the test.
    auto write = [&](REGSAM view, const char* text) {
        HKEY k = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, sub.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &k,
                                  nullptr),
                  ERROR_SUCCESS);
        RegSetValueExA(k, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), DWORD(strlen(text) + 1));
        RegCloseKey(k);
    };
    // Different text in each view, so every read below shows which view it reached.
    write(KEY_WOW64_64KEY, "sixty-four");
    write(KEY_WOW64_32KEY, "thirty-two");
    // The last argument true asks for the 64-bit view, and false gives the 32-bit view a 32-bit
    // process sees by default.
    EXPECT_EQ(kv::ReadRegistryValue("HKLM\\" + sub, "v", "DEF", true), "sixty-four");
    EXPECT_EQ(kv::ReadRegistryValue("HKLM\\" + sub, "v", "DEF", false), "thirty-two");
    using DeleteEx = LONG(WINAPI*)(HKEY, LPCSTR, REGSAM, DWORD);
    auto del = reinterpret_cast<DeleteEx>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("advapi32.dll"), "RegDeleteKeyExA")));
    ASSERT_NE(del, nullptr);
    del(HKEY_LOCAL_MACHINE, sub.c_str(), KEY_WOW64_64KEY, 0);
    del(HKEY_LOCAL_MACHINE, sub.c_str(), KEY_WOW64_32KEY, 0);
}

// Sets a value of the Windows NT version key in the 64-bit view for the
// test and puts the old state back afterwards.
class VersionKeyValue {
public:
    // Opens the key in the 64-bit view with read and write rights. If that fails, key_ stays null,
    // Ok() is false and the destructor does nothing.
    VersionKeyValue(const char* name) : name_(name) {
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", 0,
                      KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_WOW64_64KEY, &key_);
        // The old value is read into a 4096-byte buffer, and had_ records whether it could be
        // read.
        std::vector<char> buf(4096);
        DWORD size = DWORD(buf.size()), type = 0;
        had_ = key_ && RegQueryValueExA(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &size) ==
                           ERROR_SUCCESS;
        // size from RegQueryValueExA counts the stored terminator, so writing old_ back restores
        // the same bytes.
        if (had_) old_.assign(buf.data(), size);
    }
    // Puts back the value read at construction, or deletes the value if there was none.
    ~VersionKeyValue() {
        if (!key_) return;
        if (had_)
            RegSetValueExA(key_, name_, 0, REG_SZ, reinterpret_cast<const BYTE*>(old_.data()), DWORD(old_.size()));
        else
            RegDeleteValueA(key_, name_);
        RegCloseKey(key_);
    }
    bool Ok() const { return key_ != nullptr; }
    // The size counts the NUL that c_str() supplies after the text.
    void Set(const std::string& text) {
        RegSetValueExA(key_, name_, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), DWORD(text.size() + 1));
    }
    void Remove() { RegDeleteValueA(key_, name_); }

private:
    // Only the pointer is kept, so the name passed in must outlive the object, as string literals
    // do.
    const char* name_;
    HKEY key_ = nullptr;
    bool had_ = false;
    std::string old_;
};

TEST(RegisteredNames, OwnerAndOrganizationTrimmed) {
    VersionKeyValue owner("RegisteredOwner");
    VersionKeyValue org("RegisteredOrganization");
    ASSERT_TRUE(owner.Ok() && org.Ok());
    // Leading and trailing spaces and tabs must be trimmed from what is read.
    owner.Set("  Ada Tester \t");
    org.Set(" Test Works ");
    EXPECT_EQ(kv::RegisteredOwner(), "Ada Tester");
    EXPECT_EQ(kv::RegisteredOrganization(), "Test Works");
    owner.Remove();
    org.Remove();
    // Without a registered owner, the user name is returned. Without an organization, the result
    // is empty.
    EXPECT_EQ(kv::RegisteredOwner(), kv::UserName());
    EXPECT_EQ(kv::RegisteredOrganization(), "");
}

TEST(AccountNames, UserComputerAndDomain) {
    char env[256];
    // Both names are compared case-insensitively with the environment variables of the same
    // meaning.
    const DWORD n = GetEnvironmentVariableA("USERNAME", env, sizeof env);
    ASSERT_GT(n, 0u);
    EXPECT_TRUE(lstrcmpiA(kv::UserName().c_str(), env) == 0) << kv::UserName() << " vs " << env;
    const DWORD m = GetEnvironmentVariableA("COMPUTERNAME", env, sizeof env);
    ASSERT_GT(m, 0u);
    EXPECT_TRUE(lstrcmpiA(kv::ComputerName().c_str(), env) == 0) << kv::ComputerName() << " vs " << env;
    EXPECT_FALSE(kv::UserDomain().empty());
}

// ---- Version resources ----------------------------------------------------

TEST(VersionResources, StubFileAndProductVersion) {
    EXPECT_EQ(kv::GetExeVersion(StubPath()), "1.0.0.1");
    EXPECT_EQ(kv::GetExeVersion(StubPath(), 3, 4), "001.000.000.001");
    EXPECT_EQ(kv::GetExeVersion(StubPath(), 1, 2), "1.0");
    EXPECT_EQ(kv::GetProductVersion(StubPath()), "1.0.0.1");
    EXPECT_EQ(kv::GetProductVersion(StubPath(), 2, 3), "01.00.00");
}

TEST(VersionResources, TraceLines) {
    // Fails early if a window of class .KDebug. already exists, so nothing but this test's
    // receiver is in play.
    ASSERT_EQ(FindWindowA(".KDebug.", nullptr), nullptr);
    // Tracing is started before the receiver is created and before any traced call is made.
    kv::TraceStartup();
    TraceReceiver viewer;
    ASSERT_TRUE(viewer.Ready());

    // This test program has no version resource.
    EXPECT_EQ(kv::GetExeVersion(std::string()), "");
    std::vector<std::string> lines = viewer.Lines();
    ASSERT_EQ(lines.size(), 1u);
    // rfind with position 0 is a prefix test, so the line must begin with this header.
    EXPECT_EQ(lines[0].rfind(" --- Utils.GetExeVersion() --- ", 0), 0u) << lines[0];

    viewer.Clear();
    EXPECT_EQ(kv::GetProductVersion(StubPath()), "1.0.0.1");
    // A successful query traces one line of four bracketed fields separated by two spaces: the
    // query, the file, the key and the result.
    EXPECT_EQ(viewer.Lines(), std::vector<std::string>{"[QueryValue]  [" + StubPath() + "]  [ProductVersion]  [1.0.0.1]"});

    viewer.Clear();
    const std::string none = BuildDir() + "\\no-such-file.exe";
    EXPECT_EQ(kv::GetProductVersion(none), "");
    // A file that does not exist gives the same line with an empty result field.
    EXPECT_EQ(viewer.Lines(), std::vector<std::string>{"[QueryValue]  [" + none + "]  [ProductVersion]  []"});
}

// ---- Folders --------------------------------------------------------------

TEST(Folders, TrailingBackslashRule) {
    char module[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, module, MAX_PATH);
    // n is the path length without the terminating NUL.
    const std::string path(module, n);
    const std::string folder = path.substr(0, path.rfind('\\'));
    EXPECT_EQ(kv::ModuleProgramPath(false), path);
    // With true, only the bare program name is returned, without folder or extension.
    EXPECT_EQ(kv::ModuleProgramPath(true), "kv_win_tests");
    EXPECT_EQ(kv::ProgramFolder(false), folder);
    EXPECT_EQ(kv::ProgramFolder(true), folder + "\\");
    // The three folder functions share one flag rule, so they are checked through plain function
    // pointers.
    struct Case { std::string (*fn)(bool); } fns[] = {{kv::WindowsFolder}, {kv::SystemFolder}, {kv::TempFolder}};
    for (const Case& c : fns) {
        const std::string without = c.fn(false), with = c.fn(true);
        // More than three characters rules out a bare drive root such as "C:\", so the trailing
        // backslash checks below are meaningful.
        ASSERT_GT(without.size(), 3u);
        EXPECT_NE(without.back(), '\\') << without;
        EXPECT_EQ(with, without + "\\");
        EXPECT_NE(GetFileAttributesA(without.c_str()), INVALID_FILE_ATTRIBUTES) << without;
    }
    // These are the default folders of a Wine prefix, compared case-insensitively.
    EXPECT_TRUE(lstrcmpiA(kv::WindowsFolder(false).c_str(), "C:\\windows") == 0) << kv::WindowsFolder(false);
    EXPECT_TRUE(lstrcmpiA(kv::SystemFolder(true).c_str(), "C:\\windows\\system32\\") == 0) << kv::SystemFolder(true);
}

TEST(Folders, DriveRootKeepsItsBackslash) {
    // The probe is copied to the root of drive C, so its program folder is a drive root.
    const std::string exe = "C:\\kv_probe_root_" + std::to_string(GetCurrentProcessId()) + ".exe";
    ASSERT_TRUE(CopyFileTo(SysProbePath(), exe));
    TempDir dir;
    auto r = RunProbe(exe, dir.File("r.txt"));
    // The copy is deleted before the report is checked, so a failed check does not leave it
    // behind.
    DeleteFileA(exe.c_str());
    ASSERT_FALSE(r.empty());
    // A root keeps its backslash even when none is asked for, because "C:" alone would mean the
    // current folder on that drive.
    EXPECT_EQ(r["programFolder"], "C:\\");
    EXPECT_EQ(r["programFolderSlash"], "C:\\");
}

// ---- Errors and time ------------------------------------------------------

TEST(LastErrorText, SystemTextFixedTextAndLastErrorKept) {
    // LastErrorText must leave the last error as it found it.
    SetLastError(ERROR_FILE_NOT_FOUND);
    const std::string text = kv::LastErrorText();
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    char expected[512];
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, ERROR_FILE_NOT_FOUND,
                             0, expected, sizeof expected, nullptr);
    while (n > 0 && (expected[n - 1] == '\r' || expected[n - 1] == '\n' || expected[n - 1] == ' ')) --n;
    ASSERT_GT(n, 0u);
    EXPECT_EQ(text, std::string(expected, n));
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);

    // For each of these codes the fixed fallback text must come back, and the last error must
    // still be intact afterwards.
    for (DWORD code : {DWORD(0x80070002), DWORD(0x80000000), DWORD(0xFFFFFFFF)}) {
        SetLastError(code);
        EXPECT_EQ(kv::LastErrorText(), "Error Reading \"SysUtils.SysErrorMessage(GetLastError)\"") << code;
        EXPECT_EQ(GetLastError(), code);
    }
}

TEST(MillisecondsNow, AdvancesWithTime) {
    const int64_t before = kv::MillisecondsNow();
    // Only a strict increase is checked, not how many milliseconds passed.
    Sleep(30);
    const int64_t after = kv::MillisecondsNow();
    EXPECT_GT(after, before);
}

// ---- Windows and the screen -----------------------------------------------

class TestWindows : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSA wc{};
        // DefWindowProcA is enough, because the windows are only created, queried and destroyed.
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = kClass;
        RegisterClassA(&wc);
    }
    void TearDown() override {
        // Reverse creation order destroys each owned window before its owner. Destroying the owner
        // first would already have destroyed the owned windows.
        for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) DestroyWindow(*it);
        UnregisterClassA(kClass, GetModuleHandleA(nullptr));
    }
    // Creates a 10 by 10 popup owned by owner and records the handle, even a null one, for
    // TearDown.
    HWND Make(const char* title, HWND owner) {
        const HWND w = CreateWindowExA(0, kClass, title, WS_POPUP, 0, 0, 10, 10, owner, nullptr,
                                       GetModuleHandleA(nullptr), nullptr);
        windows_.push_back(w);
        return w;
    }

    static constexpr const char* kClass = "KvSysinfoTestWindow";
    std::vector<HWND> windows_;
};

TEST_F(TestWindows, ClassTitleAndOwnerChain) {
    const HWND a = Make("first", nullptr);
    const HWND b = Make("", a);
    // A 300-character title checks that a long title comes back whole.
    const HWND c = Make(std::string(300, 't').c_str(), b);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(kv::WindowClassName(c), kClass);
    EXPECT_EQ(kv::WindowTitle(a), "first");
    EXPECT_EQ(kv::WindowTitle(b), "");
    EXPECT_EQ(kv::WindowTitle(c), std::string(300, 't'));
    EXPECT_EQ(kv::WindowClassName(nullptr), "");
    EXPECT_EQ(kv::WindowTitle(nullptr), "");
    // The owner chain is followed to the window that has no owner, and a window without one
    // returns itself.
    EXPECT_EQ(kv::TopOwnerWindow(c), a);
    EXPECT_EQ(kv::TopOwnerWindow(b), a);
    EXPECT_EQ(kv::TopOwnerWindow(a), a);
}

TEST(Screen, CenterInWorkAreaRoundsTowardsZero) {
    RECT area{};
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0));
    const int w = area.right - area.left, h = area.bottom - area.top;
    // The cases cover a window smaller than the work area, odd sizes, an exact fit and windows
    // larger than the area.
    struct Case { int width, height; } cases[] = {{200, 100}, {201, 101}, {w, h}, {w + 1, h + 3}, {w + 40, h + 41}};
    for (const Case& c : cases) {
        const kv::WindowOrigin o = kv::CenterInWorkArea(c.width, c.height);
        // Plain C++ division truncates towards zero, as required: a window
        // one pixel too wide starts at the left edge, not one pixel before.
        EXPECT_EQ(o.left, area.left + (w - c.width) / 2) << c.width;
        EXPECT_EQ(o.top, area.top + (h - c.height) / 2) << c.height;
    }
    // With one pixel too many, (w - (w + 1)) / 2 is -1 / 2, which is 0, so left stays at the
    // area's edge.
    EXPECT_EQ(kv::CenterInWorkArea(w + 1, h + 1).left, area.left);
    // With three pixels too many, -3 / 2 is -1, so the window starts one pixel left of the area.
    EXPECT_EQ(kv::CenterInWorkArea(w + 3, h).left, area.left - 1);
}

TEST(Screen, PointsToPixels) {
    const HDC dc = GetDC(nullptr);
    const int ppi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    ASSERT_GT(ppi, 0);
    // MulDiv rounds to the nearest integer, and negative point sizes are included.
    for (int points : {0, 1, 9, 10, 12, -8, 72, 1000}) EXPECT_EQ(kv::PointsToPixels(points), MulDiv(points, ppi, 72));
    if (ppi == 96) {
        // At 96 pixels per inch, 12 * 96 / 72 is exactly 16, and 10 * 96 / 72 is 13.33, which
        // rounds to 13.
        EXPECT_EQ(kv::PointsToPixels(12), 16);
        EXPECT_EQ(kv::PointsToPixels(10), 13);
    }
}

TEST(Shell, ShellOpenStartsAProgram) {
    TempDir dir;
    ASSERT_TRUE(dir.Valid());
    const std::string report = dir.File("opened.txt");
    // The probe writes its report to the quoted path, so the file appearing within kProbeRunMs
    // proves the program really started.
    EXPECT_TRUE(kv::ShellOpen(SysProbePath(), QuoteArg(report), SW_HIDE));
    EXPECT_TRUE(WaitForFile(report, kProbeRunMs));
    // A file that does not exist makes ShellOpen return false.
    EXPECT_FALSE(kv::ShellOpen(dir.File("no-such-file.exe"), "", SW_HIDE));
}

// ---- Libraries ------------------------------------------------------------

TEST(Libraries, LoadProcedureAndStartupLoads) {
    // For a library that is already loaded, LoadProcedure must return the same address as
    // GetProcAddress.
    EXPECT_EQ(reinterpret_cast<void*>(kv::LoadProcedure("kernel32.dll", "GetVersion")),
              reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetVersion")));
    EXPECT_NE(kv::LoadProcedure("shfolder.dll", "SHGetFolderPathA"), nullptr);
    // After a successful lookup, the library stays loaded.
    EXPECT_NE(GetModuleHandleA("shfolder.dll"), nullptr);  // stays loaded
    EXPECT_EQ(kv::LoadProcedure("kernel32.dll", "NoSuchFunctionAnywhere"), nullptr);
    EXPECT_EQ(kv::LoadProcedure("kv-no-such-library.dll", "Anything"), nullptr);

    // Each startup library must be loaded from the file SystemLibraryPath names, compared
    // case-insensitively.
    kv::LoadStartupLibraries();
    for (const char* name : {"shell32.dll", "usp10.dll", "riched32.dll"}) {
        const HMODULE m = GetModuleHandleA(name);
        ASSERT_NE(m, nullptr) << name;
        char file[MAX_PATH];
        const DWORD n = GetModuleFileNameA(m, file, MAX_PATH);
        EXPECT_TRUE(lstrcmpiA(std::string(file, n).c_str(), kv::SystemLibraryPath(name).c_str()) == 0) << file;
    }
}

// A library without the function asked for is not kept. In a fresh
// process, where nothing has loaded the library yet (the visual-styles
// code of a window test would).
TEST(LibrariesFresh, ALibraryWithoutTheFunctionIsLetGo) {
    // Skipped in the normal run, and only does its work when started through
    // RunSuiteInFreshProcess below.
    if (!InFreshRun("LibrariesFresh")) GTEST_SKIP() << "runs in a fresh process of Libraries";
    constexpr const char* kLibrary = "msimg32.dll";
    // The library must not be loaded yet, or its release after a failed lookup could not be seen.
    ASSERT_EQ(GetModuleHandleA(kLibrary), nullptr) << "already loaded: the test needs a library nobody uses";
    EXPECT_EQ(kv::LoadProcedure(kLibrary, "NoSuchFunctionAnywhere"), nullptr);
    // The failed lookup's error must still be the last error after the library is let go.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND));
    EXPECT_EQ(GetModuleHandleA(kLibrary), nullptr);
    // With the function, it stays.
    EXPECT_NE(kv::LoadProcedure(kLibrary, "AlphaBlend"), nullptr);
    EXPECT_NE(GetModuleHandleA(kLibrary), nullptr);
}

TEST(Libraries, ALibraryWithoutTheFunctionIsLetGo) {
    // Runs the LibrariesFresh suite in a new process with a 60000 ms limit and passes only if that
    // run succeeds.
    EXPECT_TRUE(RunSuiteInFreshProcess("LibrariesFresh", 60000));
}

}  // namespace
