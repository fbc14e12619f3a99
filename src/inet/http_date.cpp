#include "inet/http_date.h"

#include <cstring>

#include "util/text/text_dates.h"

namespace kv {
namespace {

constexpr int64_t kSecondsPerDay = 86400;
// The day value (days since 30 December 1899) of 1 January 1970.
constexpr int64_t kUnixEpochDay = 25569;

const char* const kShortDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kLongDays[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The three forms as patterns: 'a' a day's short name, 'A' its long name,
// 'b' a month's name, 'd' two digits of the day, 'e' the day as a blank
// and a digit or two digits, 'y' a two-digit year, 'Y' a four-digit year,
// 'h', 'm', 's' two digits each; any other character stands for itself.
const char* const kForms[3] = {"a, d b Y h:m:s GMT", "A, d-b-y h:m:s GMT", "a b e h:m:s Y"};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The index of the name of `names` that `text` holds at `at`, moving past it.
int NameAt(const std::string& text, size_t& at, const char* const* names, int count) {
    for (int i = 0; i < count; ++i) {
        const size_t n = std::char_traits<char>::length(names[i]);
        if (text.compare(at, n, names[i]) == 0) {
            at += n;
            return i;
        }
    }
    return -1;
}

struct Fields {
    int weekday = -1;
    int64_t year = 0;
    int month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool twoDigitYear = false;
};

// Reads `text` as the pattern `form`, all of it.
bool ReadForm(const std::string& text, const char* form, Fields& f) {
    size_t at = 0;
    for (; *form != '\0'; ++form) {
        const char p = *form;
        int digits = 0;
        int* field = nullptr;
        switch (p) {
            case 'a': f.weekday = NameAt(text, at, kShortDays, 7); if (f.weekday < 0) return false; continue;
            case 'A': f.weekday = NameAt(text, at, kLongDays, 7); if (f.weekday < 0) return false; continue;
            case 'b': f.month = NameAt(text, at, kMonths, 12) + 1; if (f.month < 1) return false; continue;
            case 'e':
                if (at < text.size() && text[at] == ' ') ++at, digits = 1;
                else digits = 2;
                field = &f.day;
                break;
            case 'd': digits = 2, field = &f.day; break;
            case 'h': digits = 2, field = &f.hour; break;
            case 'm': digits = 2, field = &f.minute; break;
            case 's': digits = 2, field = &f.second; break;
            case 'y': digits = 2, f.twoDigitYear = true; break;
            case 'Y': digits = 4; break;
            default:
                if (at >= text.size() || text[at] != p) return false;
                ++at;
                continue;
        }
        int value = 0;
        for (int i = 0; i < digits; ++i, ++at) {
            if (at >= text.size() || !IsDigit(text[at])) return false;
            value = value * 10 + (text[at] - '0');
        }
        if (field != nullptr) *field = value;
        else f.year = value;
    }
    return at == text.size();
}

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// `value` as `width` decimal digits at `at`; the value fits them.
void PutDigits(char* at, uint32_t value, int width) {
    for (int i = width - 1; i >= 0; --i, value /= 10) at[i] = char('0' + value % 10);
}

// The year of a moment (seconds since 1970).
int64_t YearOf(int64_t unixSeconds) {
    int64_t year = 0;
    int month = 1, day = 1;
    CivilFromDayValue(FloorDiv(unixSeconds, kSecondsPerDay) + kUnixEpochDay, year, month, day);
    return year;
}

}  // namespace

bool ParseHttpDate(const std::string& text, int64_t nowUnix, int64_t& unixSeconds) {
    Fields f;
    bool read = false;
    for (const char* form : kForms)
        if (!read) {
            f = Fields();
            read = ReadForm(text, form, f);
        }
    if (!read) return false;
    if (f.twoDigitYear) {
        // The latest year ending in these digits that lies no more than 50
        // years ahead of now.
        const int64_t latest = YearOf(nowUnix) + 50;
        f.year = latest - ((latest - f.year) % 100 + 100) % 100;
    }
    if (f.year < 1 || f.year > 9999 || f.day < 1 || f.day > DaysInMonth(f.year, f.month) || f.hour > 23 ||
        f.minute > 59 || f.second > 60)
        return false;
    if (f.second == 60) f.second = 59;
    const int64_t dayValue = DayValueFromCivil(f.year, f.month, f.day);
    // Day value 0 (30 December 1899) was a Saturday.
    if (((dayValue + 6) % 7 + 7) % 7 != f.weekday) return false;
    unixSeconds = UnixSecondsOf(f.year, f.month, f.day, f.hour, f.minute, f.second);
    return true;
}

int64_t UnixSecondsOf(int64_t year, int month, int day, int hour, int minute, int second) {
    return (DayValueFromCivil(year, month, day) - kUnixEpochDay) * kSecondsPerDay + hour * 3600 + minute * 60 + second;
}

std::string HttpDateText(int64_t unixSeconds) {
    const int64_t days = FloorDiv(unixSeconds, kSecondsPerDay);
    const int64_t inDay = unixSeconds - days * kSecondsPerDay;
    int64_t year = 0;
    int month = 1, day = 1;
    CivilFromDayValue(days + kUnixEpochDay, year, month, day);
    if (year < 1 || year > 9999) return std::string();
    const int weekday = int(((days + kUnixEpochDay + 6) % 7 + 7) % 7);
    // Every field has its fixed width (the year has at most four digits):
    // the text is filled in place.
    char text[] = "Sun, 00 Jan 0000 00:00:00 GMT";
    std::memcpy(text, kShortDays[weekday], 3);
    PutDigits(text + 5, uint32_t(day), 2);
    std::memcpy(text + 8, kMonths[month - 1], 3);
    PutDigits(text + 12, uint32_t(year), 4);
    const uint32_t second = uint32_t(inDay);
    PutDigits(text + 17, second / 3600, 2);
    PutDigits(text + 20, second / 60 % 60, 2);
    PutDigits(text + 23, second % 60, 2);
    return std::string(text, sizeof text - 1);
}

}  // namespace kv
