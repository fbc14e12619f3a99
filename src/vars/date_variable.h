#pragma once
// The date variable "<Date=c>": the local date (and time) in one of eight
// fixed forms chosen by the code character c.
#include <string>

#include "util/text/text_dates.h"

namespace kv {

class VariableSource;

// The locale facts the forms print with.
struct DateLocale {
    // Full names of months 1..12 (index 0 = January).
    std::string longMonthNames[12];
    char dateSeparator = '/';
    char timeSeparator = ':';
};

// The value for code `code` at the moment `now`:
//   '#' dd/mmmm/yyyy (full month name), '0' whole days since 1 January
//   2000, '1' dd-mm-yy, '2' mm-dd-yy, '3' yy-mm-dd, '4' dd-mm-yyyy,
//   '5' mm-dd-yyyy, '6' yyyy-mm-dd, '7' yyyy-mm-dd hh:nn:ss;
// "/" and ":" print as the locale's separators. False (and `value`
// untouched) for any other code.
bool DateVariableValue(char code, const DateTimeParts& now, const DateLocale& locale, std::string& value);

// The first "<Date=" (case ignored) with its code character and the ">"
// right after it replaced by the value at the source's present moment;
// the text unchanged when the form is incomplete or the code unknown.
std::string ExpandDateVariable(const std::string& text, VariableSource& source);

}  // namespace kv
