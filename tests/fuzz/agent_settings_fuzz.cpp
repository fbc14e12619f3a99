// The other settings the agent reads from its installed settings and the
// downloaded update information: numbers and switches, the probe clock,
// the shut-down method, the product's program with its variables, the
// message texts with the product name and their mark-up, the button
// captions, the inform dialog's size and address, the download addresses
// and file names, and the test-mode values. The input is one settings
// text; every value goes through the portable rule the agent applies.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "autoupdate/agent_download.h"
#include "autoupdate/agent_shot.h"
#include "autoupdate/test_mode.h"
#include "autoupdate/update_cycle.h"
#include "dialogs/inform_layout.h"
#include "dialogs/msgbox_buttons.h"
#include "dialogs/msgbox_markup.h"
#include "fuzz_check.h"
#include "inet/http_connect.h"
#include "inet/http_download.h"
#include "native/fake_variable_source.h"
#include "package/agent_settings.h"
#include "settings_text.h"
#include "util/text/path_text.h"
#include "util/text/text_utils.h"
#include "vars/folder_vars.h"

namespace {

// Wraps one fuzz input as a settings text, and every reader below goes through it, so each number
// or switch read is also checked against the reference rule at the moment it is read.
class Settings {
public:
    explicit Settings(const std::string& text) : ini_(text) {}

    std::string Text(const char* section, const char* key, const std::string& def = std::string()) const {
        return ini_.Value(section, key, def);
    }
    // Read as the agent reads numbers, and checked against the rule.
    int64_t Number(const char* section, const char* key, int64_t def) const {
        // Read with no default, so a missing key reaches SettingNumber as text and is judged like
        // any other value.
        const std::string text = Text(section, key);
        int64_t expected = def;
        const bool valid = kv::fuzz::ReferenceNumber(text, expected);
        const int64_t value = kv::SettingNumber(text, def);
        // When the reference rejects the text the agent must fall back to `def`, else give the
        // reference's number; for example, with def 0 a rejected text must yield 0.
        FUZZ_CHECK(value == (valid ? expected : def));
        return value;
    }
    bool Switch(const char* section, const char* key) const {
        // A missing key reads as "0" and so is off.
        const std::string text = Text(section, key, "0");
        const bool on = kv::SettingSwitch(text);
        // Only the exact text "1" may turn a switch on; any other text, "01" included, must read
        // as off.
        FUZZ_CHECK(on == (text == "1"));
        return on;
    }
    // Message text s<n> of [AutoUpdate] with its default.
    std::string Message(int n) const {
        // The key is "s" followed by the number, so n = 15 reads "s15"; a missing key gives
        // AutoUpdateTextDefault(n).
        return Text("AutoUpdate", ("s" + std::to_string(n)).c_str(), kv::AutoUpdateTextDefault(n));
    }

private:
    const kv::fuzz::IniText ini_;
};

// The converted text and its bold ranges stay inside each other.
void CheckMarkup(const std::string& source) {
    const kv::ConvertedMarkup shown = kv::ConvertMessageMarkup(source);
    for (const kv::BoldRange& r : shown.bold) {
        // Bold ranges are counted from 1, never start after they end, and may end at most one past
        // the source text's length.
        FUZZ_CHECK(r.start >= 1 && r.start <= r.end);
        FUZZ_CHECK(size_t(r.end) <= source.size() + 1);
    }
}

// Declared ahead because ProbeClock hands its clock on once its own checks are done.
void ProbeSchedule(const Settings& s, kv::ShotClock clock);

void ProbeClock(const Settings& s) {
    kv::ShotClock clock;
    clock.probeInterval = s.Number("OriginalSetup", "ProbeSecondsInterval", 0);
    clock.probeLast = s.Number("OriginalSetup", "ProbeSecondsLast", 0);
    // ReAskSecondsLast serves as the clock's present time, so the input picks all three times
    // freely.
    clock.now = s.Number("OriginalSetup", "ReAskSecondsLast", 0);
    for (const bool testMode : {false, true}) {
        clock.testMode = testMode;
        clock.cycleRequested = false;
        const int status = kv::ShotStatusFor(clock);
        const int64_t interval = testMode ? kv::TestModeProbeSeconds : clock.probeInterval;
        // Summed in __int128 so probeLast plus interval cannot overflow; with probeLast at the
        // int64 maximum and interval 1, the sum lies past any `now`, and the probe is not due.
        const bool due = __int128(clock.now) >= __int128(clock.probeLast) + interval;
        int expected = due ? kv::ShotProbe : kv::ShotNone;
        // A once-per-start interval turns a due probe into ShotProbeOnce, and only-on-request
        // never probes on its own.
        if (clock.probeInterval == kv::ProbeOncePerStart && due) expected = kv::ShotProbeOnce;
        if (clock.probeInterval == kv::ProbeOnlyOnRequest) expected = kv::ShotNone;
        FUZZ_CHECK(status == expected);
        clock.cycleRequested = true;
        // A requested cycle must always give a probe, whatever the clock says, in test mode and
        // out of it.
        FUZZ_CHECK(kv::ShotStatusFor(clock) == kv::ShotProbe);
    }
    // The clock leaves the loop with test mode and the request on; ProbeSchedule clears both
    // itself.
    ProbeSchedule(s, clock);
}

// The schedule's own keys, as an older file lacks them or a hand edits
// them: the plan is never before the interval allows (more after
// failures), follows a not-before only up to a day ahead, and a probe's
// outcome keeps the counts in range.
void ProbeSchedule(const Settings& s, kv::ShotClock clock) {
    clock.testMode = false;
    clock.cycleRequested = false;
    clock.rules = kv::ProbeRules();
    const int64_t failures = s.Number("OriginalSetup", "ProbeFailures", 0);
    // The stored count is clamped into 0..kProbeMaxFailures before it is narrowed to int32, so
    // huge or negative values cannot wrap.
    clock.schedule.failures = failures < 0 ? 0 : failures > kv::kProbeMaxFailures ? kv::kProbeMaxFailures : int32_t(failures);
    clock.schedule.offset = s.Number("OriginalSetup", "ProbeOffset", -1);
    // An invalid stored offset is replaced by one drawn from a hash of `now` taken modulo 1000000,
    // so one input always draws the same offset.
    if (!kv::ValidProbeOffset(clock.schedule.offset))
        clock.schedule = kv::WithDrawnOffset(clock.schedule, int64_t(kv::fuzz::Hash(std::to_string(clock.now)) % 1000000),
                                             clock.probeInterval, clock.now);
    // A missing ProbeNotBefore keeps whatever the schedule holds after the draw.
    clock.schedule.notBefore = s.Number("OriginalSetup", "ProbeNotBefore", clock.schedule.notBefore);
    const kv::ProbePlan plan = kv::ShotPlanFor(clock);
    const __int128 earliest = __int128(clock.probeLast) + clock.probeInterval;
    const __int128 highest = std::numeric_limits<int64_t>::max();
    if (clock.probeInterval > 0) {
        // The plan may not fall before probeLast plus interval, capped at the int64 maximum
        // because plan.due is an int64.
        FUZZ_CHECK(__int128(plan.due) >= (earliest < highest ? earliest : highest));
        // The horizon is now plus the larger of the interval and a day; a not-before beyond it
        // must not be what decides the plan.
        const __int128 latest = __int128(clock.now) + std::max<int64_t>(clock.probeInterval, kv::kProbeDaySeconds);
        if (clock.schedule.notBefore > latest)  // not followed
            FUZZ_CHECK(plan.reason != kv::ProbeReason::RetryAfter && plan.reason != kv::ProbeReason::Offset);
    }
    if (clock.probeInterval == kv::ProbeOnlyOnRequest) FUZZ_CHECK(plan.reason == kv::ProbeReason::None);
    for (const bool succeeded : {false, true}) {
        // Each outcome sets last to now; success clears the failures and the not-before, failure
        // leaves at least one failure and never more than the cap.
        const kv::ProbeState next = kv::AfterProbe(clock.schedule, clock.now, succeeded, clock.probeInterval);
        FUZZ_CHECK(next.last == clock.now);
        FUZZ_CHECK(next.failures >= 0 && next.failures <= kv::kProbeMaxFailures);
        FUZZ_CHECK(succeeded ? next.failures == 0 && next.notBefore == 0 : next.failures >= 1);
    }
}

// The product's program and the texts that name it.
void Product(const Settings& s) {
    const std::string running = s.Text("NewSetup", "RunningProcess");
    kv::test::FakeMachine machine;
    // FakeMachine supplies the variable values, so expansion never depends on the real machine.
    const std::string expanded = kv::ExpandVariablesFrom(machine, running, "\\", true, true);
    // Only variables and relative parts change the text.
    if (running.find('<') == std::string::npos && running.find("..") == std::string::npos)
        FUZZ_CHECK(expanded == running);
    (void)kv::ProductProgram(expanded);

    kv::UpdateQuestionTexts t;
    // Listed in order s11 to s20, so message n lands in texts[n - 11].
    std::string* const texts[] = {&t.s11, &t.s12, &t.s13, &t.s14, &t.s15, &t.s16, &t.s17, &t.s18, &t.s19, &t.s20};
    for (int n = 11; n <= 20; ++n) *texts[n - 11] = s.Message(n);
    const std::string name = s.Text("NewSetup", "ProgramName");
    // Each question text is built with different flag pairs so the markup check sees each variant.
    CheckMarkup(kv::DownloadQuestionText(t, true, false, name));
    CheckMarkup(kv::DownloadQuestionText(t, false, true, name));
    CheckMarkup(kv::InstallQuestionText(t, true, name));
    CheckMarkup(kv::FinishAndRestartText(t, name));
    const std::string close = kv::CloseProductText(t, expanded);
    // Without PROG_NAME in s15 the close text must be s15 word for word.
    if (t.s15.find("PROG_NAME") == std::string::npos) FUZZ_CHECK(close == t.s15);
    CheckMarkup(close);
    CheckMarkup(kv::CheckQuestionText(s.Text("NewSetup", "DownloadURL_UPDATE"), s.Message(22), s.Message(23),
                                      s.Message(24), true, s.Text("OriginalSetup", "ProgramName")));
    CheckMarkup(kv::NothingDueText(s.Message(21), true, 3, "reason"));
    (void)kv::RestartDecisionLine(true, false, expanded);

    const std::string method = s.Text("NewSetup", "ShutDownMethod");
    const kv::ShutDownKind kind = kv::ParseShutDownMethod(method);
    const bool known = method == kv::ShutDownByMessageBox || method == kv::ShutDownByClose ||
                       method == kv::ShutDownByQuit || method == kv::ShutDownByTerminate ||
                       method == kv::ShutDownNever;
    // Unknown must come back exactly when the text is none of the five method names; the
    // comparison is exact, so a name differing only in case or blanks must be Unknown.
    FUZZ_CHECK((kind == kv::ShutDownKind::Unknown) == !known);
}

void Boxes(const Settings& s) {
    const std::string captions =
        s.Text("MsgBox", "BtnText", "|&OK|&Cancel|&Yes|&No|&Abort|&Retry|&Ignore|");
    // Each of the 16 sets is passed in both the low byte and the next byte (set 3 passes 0x303);
    // no set may yield more than three buttons.
    for (uint32_t set = 0; set < 16; ++set) {
        const std::vector<kv::MsgBoxButton> buttons = kv::MsgBoxButtons(set | (set << 8), captions);
        FUZZ_CHECK(buttons.size() <= 3);
        const int index = kv::MsgBoxDefaultIndex(set << 8, int(buttons.size()));
        // With no buttons the default index must be 0, otherwise a valid position in the list.
        FUZZ_CHECK(index >= 0 && (buttons.empty() ? index == 0 : size_t(index) < buttons.size()));
        for (const kv::MsgBoxButton& b : buttons) {
            const char letter = kv::CaptionKeyLetter(b.caption);
            // Every button whose key letter is A to Z must be found again by that letter.
            if (letter >= 'A' && letter <= 'Z') FUZZ_CHECK(kv::ButtonForLetter(buttons, letter) >= 0);
            (void)kv::ButtonForSysChar(buttons, letter);
        }
    }
    (void)kv::InformPageFontFace(s.Text("MsgBox", "FontName", "Tahoma"));
    (void)s.Number("MsgBox", "CharSet", 0);
    (void)s.Number("MsgBox", "FontSize", 8);

    // The inform dialog as the agent opens it: the sizes cut to int.
    const int width = int(s.Number("AutoInform", "AutoInformW", 360));
    const int height = int(s.Number("AutoInform", "AutoInformH", 360));
    for (const int screen : {640, 1280, 3840}) {
        const kv::BoxRect r = kv::InformDialogRect(screen, screen * 3 / 4, width, height);
        // At three screen sizes with 4:3 height, the dialog must keep the size it was given.
        FUZZ_CHECK(r.width == width && r.height == height);
    }
    const std::string address = s.Text("AutoInform", "DownloadURL_INFORM");
    if (kv::IsWebAddress(address)) {
        const std::string trimmed = kv::Trim(address);
        FUZZ_CHECK(kv::StartsWith("http://", trimmed, true) || kv::StartsWith("https://", trimmed, true));
        FUZZ_CHECK(trimmed.find_first_of(" \"\t\r\n") == std::string::npos);
    }
}

void Downloads(const Settings& s) {
    const std::string base = s.Text("NewSetup", "DownloadURL_UPDATE");
    for (const char* key : {"NameOfUpdateFile", "NameOfInformFile"}) {
        // key[6] is 'U' in NameOfUpdateFile and 'I' in NameOfInformFile, choosing the NewSetup or
        // AutoInform section.
        const std::string name = s.Text(key[6] == 'U' ? "NewSetup" : "AutoInform", key);
        const std::string stored = kv::AgentStoredName(name);
        // What the agent stores is a plain name in its own folder.
        FUZZ_CHECK(stored.find_first_of("\\/:*?\"<>|") == std::string::npos);
        // Neither "." nor ".." may be stored, as either would name a folder rather than a file.
        FUZZ_CHECK(stored != "." && stored != "..");
        const std::string source = kv::ServerSource(base, name);
        (void)kv::FolderSource(base, name);
        (void)kv::IsLocalSource(source);
        (void)kv::HttpAddressForOpen(source);
        (void)kv::HttpShownName(source);
        const kv::HttpAuthTarget target = kv::HttpAuthTargetOf(source);
        // Whatever the source, the target port is at least 1 and the host holds no slash.
        FUZZ_CHECK(target.port >= 1);
        FUZZ_CHECK(target.host.find('/') == std::string::npos);
        CheckMarkup(kv::DownloadFailureNotice(source, false, s.Message(3), s.Message(4), s.Message(5)));
    }
    (void)s.Switch("NewSetup", "RequestConfirmationBeforeDownload");
    (void)s.Switch("NewSetup", "RequestConfirmationBeforeInstall");
    (void)s.Switch("NewSetup", "BackgroundUpdate");
    (void)s.Switch("NewSetup", "RestartProcess");
    (void)s.Switch("NewSetup", "InformFinish");
    (void)s.Switch("NewSetup", "RemoveStartUpShortcut");
}

// The test mode's values as the registry holds them.
void TestMode(const Settings& s) {
    const std::string mode = s.Text("TestMode", "TestMode");
    const std::string date = s.Text("TestMode", "TestModeDate");
    // Day defaults to 46000 and becomes the day text the test-mode date is compared against.
    const std::string today = kv::TestModeDayText(double(s.Number("TestMode", "Day", 46000)));
    // Test mode may only apply when its stored value is exactly "1".
    if (kv::TestModeApplies(mode, date, today)) FUZZ_CHECK(mode == "1");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built from the pointer and size, so embedded zero bytes stay in the text.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Settings settings(text);
    // Every check reads the same Settings and none changes it, so their order does not alter what
    // each one sees.
    ProbeClock(settings);
    Product(settings);
    Boxes(settings);
    Downloads(settings);
    TestMode(settings);
    return 0;
}
