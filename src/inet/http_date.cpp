#include "inet/http_date.h"

#include "util/text/text_dates.h"
#include "util/text/text_numbers.h"

namespace kv {
namespace {

constexpr int64_t kSecondsPerDay = 86400;
// The day value (days since 30 December 1899) of 1 January 1970.
constexpr int64_t kUnixEpochDay = 25569;

const char* const kShortDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kLongDays[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Reads the text left to right; every step checks what is left.
class Reader {
public:
    explicit Reader(const std::string& text) : text_(text) {}

    bool Literal(const char* word) {
        size_t i = 0;
        for (; word[i] != '\0'; ++i)
            if (at_ + i >= text_.size() || text_[at_ + i] != word[i]) return false;
        at_ += i;
        return true;
    }
    // Exactly `count` decimal digits.
    bool Digits(int count, int& value) {
        value = 0;
        for (int i = 0; i < count; ++i) {
            if (at_ >= text_.size() || text_[at_] < '0' || text_[at_] > '9') return false;
            value = value * 10 + (text_[at_++] - '0');
        }
        return true;
    }
    // One of `names`; its index.
    bool Name(const char* const* names, int count, int& index) {
        for (index = 0; index < count; ++index) {
            const size_t before = at_;
            if (Literal(names[index])) return true;
            at_ = before;
        }
        return false;
    }
    bool AtEnd() const { return at_ == text_.size(); }

private:
    const std::string& text_;
    size_t at_ = 0;
};

bool IsLeap(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int64_t year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

// "HH:MM:SS".
bool TimeOfDay(Reader& r, int& hour, int& minute, int& second) {
    return r.Digits(2, hour) && r.Literal(":") && r.Digits(2, minute) && r.Literal(":") && r.Digits(2, second);
}

struct Fields {
    int weekday = -1;
    int64_t year = 0;
    int month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// "Sun, 06 Nov 1994 08:49:37 GMT"
bool PreferredForm(const std::string& text, Fields& f) {
    Reader r(text);
    int year = 0;
    return r.Name(kShortDays, 7, f.weekday) && r.Literal(", ") && r.Digits(2, f.day) && r.Literal(" ") &&
           r.Name(kMonths, 12, f.month) && r.Literal(" ") && r.Digits(4, year) && r.Literal(" ") &&
           TimeOfDay(r, f.hour, f.minute, f.second) && r.Literal(" GMT") && r.AtEnd() && (f.year = year, true);
}

// "Sunday, 06-Nov-94 08:49:37 GMT"; the century comes later.
bool ObsoleteForm(const std::string& text, Fields& f) {
    Reader r(text);
    int year = 0;
    return r.Name(kLongDays, 7, f.weekday) && r.Literal(", ") && r.Digits(2, f.day) && r.Literal("-") &&
           r.Name(kMonths, 12, f.month) && r.Literal("-") && r.Digits(2, year) && r.Literal(" ") &&
           TimeOfDay(r, f.hour, f.minute, f.second) && r.Literal(" GMT") && r.AtEnd() && (f.year = year, true);
}

// "Sun Nov  6 08:49:37 1994": the day is a blank and one digit, or two digits.
bool LibraryForm(const std::string& text, Fields& f) {
    Reader r(text);
    int year = 0;
    if (!r.Name(kShortDays, 7, f.weekday) || !r.Literal(" ") || !r.Name(kMonths, 12, f.month) || !r.Literal(" "))
        return false;
    if (!(r.Literal(" ") ? r.Digits(1, f.day) : r.Digits(2, f.day))) return false;
    return r.Literal(" ") && TimeOfDay(r, f.hour, f.minute, f.second) && r.Literal(" ") && r.Digits(4, year) &&
           r.AtEnd() && (f.year = year, true);
}

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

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
    bool twoDigitYear = false;
    if (!PreferredForm(text, f) && !LibraryForm(text, f)) {
        f = Fields();
        if (!ObsoleteForm(text, f)) return false;
        twoDigitYear = true;
    }
    ++f.month;  // from an index
    if (twoDigitYear) {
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
    unixSeconds = (dayValue - kUnixEpochDay) * kSecondsPerDay + f.hour * 3600 + f.minute * 60 + f.second;
    return true;
}

std::string HttpDateText(int64_t unixSeconds) {
    const int64_t days = FloorDiv(unixSeconds, kSecondsPerDay);
    const int64_t inDay = unixSeconds - days * kSecondsPerDay;
    int64_t year = 0;
    int month = 1, day = 1;
    CivilFromDayValue(days + kUnixEpochDay, year, month, day);
    if (year < 1 || year > 9999) return std::string();
    const int weekday = int(((days + kUnixEpochDay + 6) % 7 + 7) % 7);
    return std::string(kShortDays[weekday]) + ", " + ZeroPadInt(day, 2) + " " + kMonths[month - 1] + " " +
           ZeroPadInt(int32_t(year), 4) + " " + ZeroPadInt(int32_t(inDay / 3600), 2) + ":" +
           ZeroPadInt(int32_t(inDay / 60 % 60), 2) + ":" + ZeroPadInt(int32_t(inDay % 60), 2) + " GMT";
}

}  // namespace kv
