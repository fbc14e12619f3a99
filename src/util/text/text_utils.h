#pragma once
// Small text operations on 8-bit ANSI texts. Positions are 1-based
// (0 = not found); ignoring case means ASCII upper-casing (a-z only);
// trimming removes codes 0 to 32 at both ends. Nothing here throws or
// changes its arguments.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace kv {

// ---- Basics ---------------------------------------------------------------

// The parts one after another, built in one call (a chain of + makes and
// frees a text for each part).
std::string Concat(std::initializer_list<std::string_view> parts);

// Without codes 0..32 at both ends / at the start / at the end.
std::string Trim(const std::string& s);
std::string TrimLeft(const std::string& s);
std::string TrimRight(const std::string& s);
// a-z turned into A-Z; every other code unchanged.
std::string UpperCase(std::string s);
// Equal when both sides are upper-cased in ASCII.
bool SameText(const std::string& a, const std::string& b);

// "TRUE" / "FALSE".
std::string BoolText(bool b);
// '1' / '0'.
char BoolChar(bool b);
// ---- Searching and comparing ----------------------------------------------

// First occurrence of `part` in `text`, ignoring case.
int PosText(const std::string& part, const std::string& text);
// First occurrence at or after `start`; 0 when none, when start < 1 or
// when either text is empty.
int PosFrom(const std::string& part, const std::string& text, int start, bool ignoreCase);
int PosTextFrom(const std::string& part, const std::string& text, int start);
// Last occurrence, exact case.
int LastPos(const std::string& part, const std::string& text);
// The prefix occurs at position 1 (an empty prefix never does).
bool StartsWith(const std::string& prefix, const std::string& text, bool ignoreCase);
// The last length-of-suffix characters equal the suffix (an empty suffix
// always does).
bool EndsWith(const std::string& suffix, const std::string& text, bool ignoreCase);
// Equal after trimming, ignoring case.
bool SameTextTrimmed(const std::string& a, const std::string& b);

// ---- Cutting and shaping --------------------------------------------------

// Text before / after the first `separator`; `def` (as given) when it is
// absent; the cut text trimmed when asked.
std::string TextBefore(const std::string& text, const std::string& separator,
                       const std::string& def, bool trim);
std::string TextAfter(const std::string& text, const std::string& separator,
                      const std::string& def, bool trim);
// `c` removed from both ends: always, or only when the text both starts
// and ends with it; with `once` at most one at each end. A text that is
// exactly `c` becomes empty.
std::string StripChar(const std::string& text, char c, bool always, bool once);
// c + text + c; with `strip` the text first loses every `c` at both ends.
std::string Enclose(const std::string& text, char c, bool strip);
// Trimmed and without enclosing double quotes (any at the ends with
// `always`, a matching pair otherwise).
std::string Unquote(const std::string& text, bool always);
// Unquoted, then enclosed in double quotes.
std::string Quote(const std::string& text);
std::string ReplaceChar(const std::string& text, char oldChar, char newChar);
// Only the characters in `allowed` (all codes when empty) that are not in
// `excluded`.
std::string KeepChars(const std::string& text, const std::string& allowed,
                      const std::string& excluded);
// Left-padded with `fill` to `width`; a width of -3 or less cuts a longer
// text to |width| - 1 characters and a '.' before padding.
std::string PadLeft(const std::string& text, int width, char fill);
// Left-padded with '0' to `width`, never cut.
std::string ZeroPad(const std::string& text, int width);
// ---- Replacing ------------------------------------------------------------

// Replaces occurrences numbered first..last (counted from 1, overlapping
// occurrences included); last <= 0 means "= first", and then <= 0 means
// unlimited, so (0, 0) replaces all and (n, 0) only the n-th.
std::string ReplaceText(const std::string& text, const std::string& oldPart,
                        const std::string& newPart, int first, int last, bool trim);
std::string ReplaceTextIgnoreCase(const std::string& text, const std::string& oldPart,
                                  const std::string& newPart, int first, int last, bool trim);
// Replaces the first occurrence again and again until none is left (only
// when `newPart` does not itself contain `oldPart`).
std::string ReplaceRepeated(const std::string& text, const std::string& oldPart,
                            const std::string& newPart, bool trim);

}  // namespace kv
