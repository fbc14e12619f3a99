/*
 * Turns a code character and a moment into a date text, and puts that text in place of the first
 * "<Date=c>" in a text. DateVariableValue builds each form from zero-padded fields and the
 * locale's separators. ExpandDateVariable finds the form, checks that it is complete, and asks the
 * VariableSource for the present moment and the date formats.
 */
#include "vars/date_variable.h"

#include <cmath>
#include <cstdio>

#include "util/text/text_numbers.h"
#include "util/text/text_utils.h"
#include "vars/variable_source.h"

namespace kv {
namespace {

// Whole days from 1 January 2000 to the moment, counted towards zero.
int64_t DaysSince2000(const DateTimeParts &p) {
  const double now =
      EncodeDateTime(p.year, p.month, p.day, p.hour, p.minute, p.second);
  // Truncating towards zero means a moment half a day before 2000 gives 0, not -1.
  return static_cast<int64_t>(
      std::trunc(now - EncodeDateTime(2000, 1, 1, 0, 0, 0)));
}

const char kForm[] = "<Date=";
constexpr size_t kFormLength = sizeof kForm - 1;

} // namespace

bool DateVariableValue(char code, const DateTimeParts &now,
                       const DateLocale &locale, std::string &value) {
  enum Field { kDay, kMonth, kYear2, kYear4 };
  const std::string f[] = {ZeroPadInt(now.day, 2), ZeroPadInt(now.month, 2),
                           ZeroPadInt(now.year % 100, 2),
                           ZeroPadInt(now.year, 4)};
  // Codes '1' to '7': three fields joined by '-'; '7' adds the time.
  static constexpr unsigned char kOrders[7][3] = {
      {kDay, kMonth, kYear2}, {kMonth, kDay, kYear2}, {kYear2, kMonth, kDay},
      {kDay, kMonth, kYear4}, {kMonth, kDay, kYear4}, {kYear4, kMonth, kDay},
      {kYear4, kMonth, kDay}};
  if (code >= '1' && code <= '7') {
    // The rows follow the codes: '4' takes row 3, day-month-four-digit year, so 5 March 2024 gives
    // "05-03-2024"; '6' and '7' share one order.
    const unsigned char *o = kOrders[code - '1'];
    value = Concat({f[o[0]], "-", f[o[1]], "-", f[o[2]]});
    if (code == '7') {
      const std::string_view t(&locale.timeSeparator, 1);
      value += Concat({" ", ZeroPadInt(now.hour, 2), t,
                       ZeroPadInt(now.minute, 2), t,
                       ZeroPadInt(now.second, 2)});
    }
    return true;
  }
  switch (code) {
  case '#': {
    // A month outside 1..12 prints as an empty name instead of indexing outside the table.
    const std::string_view month = now.month >= 1 && now.month <= 12
                                       ? locale.longMonthNames[now.month - 1]
                                       : std::string_view();
    const std::string_view sep(&locale.dateSeparator, 1);
    value = Concat({f[kDay], sep, month, sep, f[kYear4]});
    return true;
  }
  case '0':
    value = IntToStr(DaysSince2000(now));
    return true;
  default:
    return false;
  }
}

std::string ExpandDateVariable(const std::string &text,
                               VariableSource &source) {
  const int at = PosText(kForm, text);
  if (at == 0)
    return text;
  // PosText is 1-based: for "x<Date=6>", at is 2 and code indexes 7, the '6'; the '>' must then
  // sit at index 8.
  const size_t code = size_t(at - 1) + kFormLength;
  // The form is complete only with its code and the closing bracket:
  // anything else would swallow a character that is not part of it.
  if (code + 1 >= text.size() || text[code + 1] != '>')
    return text;
  std::string value;
  if (!DateVariableValue(text[code], source.LocalNow(), source.DateFormats(),
                         value))
    return text;
  const std::string_view all = text;
  // Starting two past the code skips both the code and its '>'.
  return Concat({all.substr(0, size_t(at - 1)), value, all.substr(code + 2)});
}

} // namespace kv
