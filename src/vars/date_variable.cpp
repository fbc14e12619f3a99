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
  return static_cast<int64_t>(
      std::trunc(now - EncodeDateTime(2000, 1, 1, 0, 0, 0)));
}

const char kForm[] = "<Date=";
constexpr size_t kFormLength = sizeof kForm - 1;

} // namespace

bool DateVariableValue(char code, const DateTimeParts &now,
                       const DateLocale &locale, std::string &value) {
  const std::string dd = ZeroPadInt(now.day, 2), mm = ZeroPadInt(now.month, 2),
                    yy = ZeroPadInt(now.year % 100, 2),
                    yyyy = ZeroPadInt(now.year, 4);
  switch (code) {
  case '#': {
    const std::string month = now.month >= 1 && now.month <= 12
                                  ? locale.longMonthNames[now.month - 1]
                                  : "";
    value = dd + locale.dateSeparator + month + locale.dateSeparator + yyyy;
    return true;
  }
  case '0':
    value = IntToStr(DaysSince2000(now));
    return true;
  case '1':
    value = dd + '-' + mm + '-' + yy;
    return true;
  case '2':
    value = mm + '-' + dd + '-' + yy;
    return true;
  case '3':
    value = yy + '-' + mm + '-' + dd;
    return true;
  case '4':
    value = dd + '-' + mm + '-' + yyyy;
    return true;
  case '5':
    value = mm + '-' + dd + '-' + yyyy;
    return true;
  case '6':
    value = yyyy + '-' + mm + '-' + dd;
    return true;
  case '7': {
    const char t = locale.timeSeparator;
    value = yyyy + '-' + mm + '-' + dd + ' ' + ZeroPadInt(now.hour, 2) + t +
            ZeroPadInt(now.minute, 2) + t + ZeroPadInt(now.second, 2);
    return true;
  }
  default:
    return false;
  }
}

std::string ExpandDateVariable(const std::string &text,
                               VariableSource &source) {
  const int at = PosText(kForm, text);
  if (at == 0)
    return text;
  const size_t code = size_t(at - 1) + kFormLength;
  // The form is complete only with its code and the closing bracket:
  // anything else would swallow a character that is not part of it.
  if (code + 1 >= text.size() || text[code + 1] != '>')
    return text;
  std::string value;
  if (!DateVariableValue(text[code], source.LocalNow(), source.DateFormats(),
                         value))
    return text;
  return text.substr(0, size_t(at - 1)) + value + text.substr(code + 2);
}

} // namespace kv
