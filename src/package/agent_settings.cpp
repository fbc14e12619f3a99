/*
 * Converts the settings files' texts to values, and the agent's clock to and from date values and
 * readable text. Numbers are strict decimal and versions are cut to 32 bits. Times are whole
 * seconds counted from the same day zero as the date values, and only NowSeconds asks for the
 * current time.
 */
#include "package/agent_settings.h"

#include <cmath>
#include <limits>

#include "util/system/clock.h"
#include "util/text/text_dates.h"
#include "util/text/text_numbers.h"
#include "util/text/text_utils.h"

namespace kv {
namespace {

constexpr int64_t SecondsPerDay = 86400;

// Division rounding toward minus infinity: FloorDiv(-1, 86400) is -1 where plain division gives 0,
// so times before zero land on the previous day.
int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

const char* const MonthNames[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                    "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

std::string TwoDigits(int64_t v) { return ZeroPad(IntToStr(v), 2); }

}  // namespace

bool TrySettingNumber(const std::string& text, int64_t& value) {
    size_t i = 0;
    bool negative = false;
    // Empty text, or a sign alone, fails at the next test.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) return false;
    // Accumulated negatively so that the lowest value fits too.
    const int64_t lowest = std::numeric_limits<int64_t>::min();
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        const int digit = c - '0';
        // Stops before v * 10 - digit would go below the lowest value; "9223372036854775808"
        // reaches exactly the lowest, which only a minus sign may keep.
        if (v < (lowest + digit) / 10) return false;
        v = v * 10 - digit;
    }
    if (!negative) {
        // The lowest value has no positive counterpart, so unsigned text that reaches it counts as
        // overflow.
        if (v == lowest) return false;
        v = -v;
    }
    value = v;
    return true;
}

int64_t SettingNumber(const std::string& text, int64_t def) {
    int64_t value = def;
    return TrySettingNumber(text, value) ? value : def;
}

bool SettingSwitch(const std::string& text) { return text == "1"; }

int32_t LowInt32(int64_t value) {
    // Keeps the low 32 bits and reads them as signed: 4294967295 gives -1, and 4294967301 gives 5.
    const uint32_t low = static_cast<uint32_t>(static_cast<uint64_t>(value));
    return low > uint32_t(std::numeric_limits<int32_t>::max())
               ? int32_t(int64_t(low) - (int64_t(1) << 32))
               : int32_t(low);
}

int64_t SecondsFromDateValue(double days) {
    const double seconds = days * double(SecondsPerDay);
    // Beyond the 64-bit range (or NaN) there is no sensible time.
    if (!(std::fabs(seconds) < 9.2e18)) return 0;
    return std::llround(seconds);
}

double DateValueFromSeconds(int64_t seconds) { return double(seconds) / double(SecondsPerDay); }

int64_t SecondsFromDate(int year, int month, int day, int hour, int minute, int second) {
    return DayValueFromCivil(year, month, day) * SecondsPerDay + int64_t(hour) * 3600 + int64_t(minute) * 60 +
           second;
}

int64_t NowSeconds() { return SecondsFromDateValue(NowValue()); }

std::string ReadableTimeText(int64_t seconds) {
    const int64_t days = FloorDiv(seconds, SecondsPerDay);
    // The second within the day, always 0..86399, even for negative times: -1 gives day -1 and
    // 86399, that is 23:59:59.
    const int64_t inDay = seconds - days * SecondsPerDay;
    int64_t year = 0;
    int month = 1, day = 1;
    CivilFromDayValue(days, year, month, day);
    // MonthNames is indexed by month - 1, so this relies on CivilFromDayValue setting a month from
    // 1 to 12.
    return Concat({TwoDigits(day), "-", MonthNames[month - 1], "-", ZeroPad(IntToStr(year), 4), " ",
                   TwoDigits(inDay / 3600), ":", TwoDigits(inDay / 60 % 60), ":", TwoDigits(inDay % 60)});
}

std::string AutoUpdateTextDefault(int number) {
    static const struct {
        int number;
        const char* text;
    } kDefaults[] = {
        {3, "File Download Aborted!"},
        {4, "File not Found!"},
        {5, "Unable to Download File!"},
        {25, "This update has been halted by its publisher. The installed version stays as it is."},
        {26, "A new version is being released in stages; it will be offered to this computer later."},
        {31, "Downloading INFO File..."},
        {32, "Downloading UPDATE File..."},
        {33, "Downloading INFORM File..."},
        {34, "New Version"},
        {35, "Download"},
    };
    // The first match by number wins; numbers absent from the table give empty text.
    for (const auto& d : kDefaults)
        if (d.number == number) return d.text;
    return std::string();
}

}  // namespace kv
