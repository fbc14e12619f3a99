/*
 * Operations on byte strings that count positions from 1, with 0 for "not found". PosFrom is the
 * one search loop: TextBefore, TextAfter, ReplaceRange and ReplaceRepeated find occurrences
 * through it, and every comparison goes through MatchAt, which folds case only for a-z. Trimming
 * treats codes 0 to 32 as blanks, and StripChar underlies Enclose, Unquote and Quote.
 */
#include "util/text/text_utils.h"

namespace kv {

// Adds up the part sizes first so that the result is allocated once.
std::string Concat(std::initializer_list<std::string_view> parts) {
    size_t size = 0;
    for (const std::string_view part : parts) size += part.size();
    std::string text;
    text.reserve(size);
    for (const std::string_view part : parts) text.append(part);
    return text;
}
namespace {

// Compared as unsigned so that bytes 128 to 255, negative as char, are never taken for blanks.
bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= 32; }

char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

bool SameChar(char a, char b, bool ignoreCase) {
    return ignoreCase ? Upper(a) == Upper(b) : a == b;
}

// Whether `part` matches `text` at 0-based offset `at` (which must leave
// room for the whole part).
bool MatchAt(const std::string& part, const std::string& text, size_t at, bool ignoreCase) {
    for (size_t i = 0; i < part.size(); ++i)
        if (!SameChar(part[i], text[at + i], ignoreCase)) return false;
    return true;
}

}  // namespace

// ---- Basics ---------------------------------------------------------------

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsTrimmed(s[b])) ++b;
    while (e > b && IsTrimmed(s[e - 1])) --e;
    return s.substr(b, e - b);
}

std::string TrimLeft(const std::string& s) {
    size_t b = 0;
    while (b < s.size() && IsTrimmed(s[b])) ++b;
    return s.substr(b);
}

std::string TrimRight(const std::string& s) {
    size_t e = s.size();
    while (e > 0 && IsTrimmed(s[e - 1])) --e;
    return s.substr(0, e);
}

std::string UpperCase(std::string s) {
    for (char& c : s) c = Upper(c);
    return s;
}

bool SameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && MatchAt(a, b, 0, true);
}

std::string BoolText(bool b) { return b ? "TRUE" : "FALSE"; }
char BoolChar(bool b) { return b ? '1' : '0'; }

// ---- Searching and comparing ----------------------------------------------

int PosText(const std::string& part, const std::string& text) {
    return PosFrom(part, text, 1, true);
}

int PosFrom(const std::string& part, const std::string& text, int start, bool ignoreCase) {
    // An occurrence must fit completely, so the scan stops at the last offset with room for part,
    // and a start past that finds nothing. The first byte is tested before MatchAt to pass over
    // most offsets cheaply; PosFrom("b", "abcb", 3, false) returns 4.
    if (start < 1 || part.empty() || text.empty() || part.size() > text.size()) return 0;
    const char first = part[0];
    for (size_t at = size_t(start - 1); at + part.size() <= text.size(); ++at)
        if (SameChar(text[at], first, ignoreCase) && MatchAt(part, text, at, ignoreCase))
            return int(at + 1);
    return 0;
}

int PosTextFrom(const std::string& part, const std::string& text, int start) {
    return PosFrom(part, text, start, true);
}

int LastPos(const std::string& part, const std::string& text) {
    // Uses rfind, so case always counts; an empty part is answered with 0 because rfind would
    // report the end of the text.
    if (part.empty()) return 0;
    const size_t p = text.rfind(part);
    return p == std::string::npos ? 0 : int(p + 1);
}

bool StartsWith(const std::string& prefix, const std::string& text, bool ignoreCase) {
    // An empty prefix is refused explicitly, while an empty suffix in EndsWith passes because
    // MatchAt over zero bytes is true.
    return !prefix.empty() && prefix.size() <= text.size() && MatchAt(prefix, text, 0, ignoreCase);
}

bool EndsWith(const std::string& suffix, const std::string& text, bool ignoreCase) {
    return suffix.size() <= text.size() &&
           MatchAt(suffix, text, text.size() - suffix.size(), ignoreCase);
}

bool SameTextTrimmed(const std::string& a, const std::string& b) {
    return SameText(Trim(a), Trim(b));
}

// ---- Cutting and shaping --------------------------------------------------

std::string TextBefore(const std::string& text, const std::string& separator,
                       const std::string& def, bool trim) {
    const int p = PosFrom(separator, text, 1, false);
    if (p == 0) return def;
    const std::string r = text.substr(0, size_t(p - 1));
    return trim ? Trim(r) : r;
}

std::string TextAfter(const std::string& text, const std::string& separator,
                      const std::string& def, bool trim) {
    const int p = PosFrom(separator, text, 1, false);
    if (p == 0) return def;
    const std::string r = text.substr(size_t(p - 1) + separator.size());
    return trim ? Trim(r) : r;
}

std::string StripChar(const std::string& text, char c, bool always, bool once) {
    // A text of just c must become empty, which the size check on the next line would otherwise
    // stop. With once, "\"\"ab\"\"" loses one quote at each end and gives "\"ab\"".
    if (text.size() == 1 && text[0] == c) return std::string();
    if (text.size() < 2) return text;
    if (!always && !(text.front() == c && text.back() == c)) return text;
    size_t b = 0, e = text.size();
    while (b < e && text[b] == c) {
        ++b;
        if (once) break;
    }
    while (e > b && text[e - 1] == c) {
        --e;
        if (once) break;
    }
    return text.substr(b, e - b);
}

std::string Enclose(const std::string& text, char c, bool strip) {
    return c + (strip ? StripChar(text, c, true, false) : text) + c;
}

std::string Unquote(const std::string& text, bool always) {
    return StripChar(Trim(text), '"', always, false);
}

std::string Quote(const std::string& text) { return '"' + Unquote(text, true) + '"'; }

std::string ReplaceChar(const std::string& text, char oldChar, char newChar) {
    std::string r = text;
    if (oldChar == newChar) return r;
    for (char& ch : r)
        if (ch == oldChar) ch = newChar;
    return r;
}

std::string KeepChars(const std::string& text, const std::string& allowed,
                      const std::string& excluded) {
    bool keep[256];
    // Every flag starts true only when allowed is empty; excluded is applied last, so it wins over
    // allowed.
    for (bool& k : keep) k = allowed.empty();
    for (char ch : allowed) keep[static_cast<unsigned char>(ch)] = true;
    for (char ch : excluded) keep[static_cast<unsigned char>(ch)] = false;
    std::string r;
    for (char ch : text)
        if (keep[static_cast<unsigned char>(ch)]) r += ch;
    return r;
}

std::string PadLeft(const std::string& text, int width, char fill) {
    std::string r = text;
    // Widths of -1 and -2 neither cut nor pad. From -3 down a longer text is cut: ("abcdefg", -5)
    // keeps "abcd" and adds '.', five characters in all; a shorter text is padded to the positive
    // width.
    if (width <= -3) {
        width = -width;
        if (r.size() > size_t(width)) r = r.substr(0, size_t(width - 1)) + '.';
    }
    if (width > 0 && r.size() < size_t(width)) r.insert(0, size_t(width) - r.size(), fill);
    return r;
}

std::string ZeroPad(const std::string& text, int width) {
    return width > 0 ? PadLeft(text, width, '0') : text;
}

// ---- Replacing ------------------------------------------------------------

namespace {

std::string ReplaceRange(const std::string& text, const std::string& oldPart,
                         const std::string& newPart, int first, int last, bool trim,
                         bool ignoreCase) {
    // With exact case a text that lacks oldPart is returned at once, before any copy is built.
    if (!ignoreCase && PosFrom(oldPart, text, 1, false) == 0) return text;
    if (last <= 0) last = first;
    const bool unlimited = last <= 0;
    std::string r;
    r.reserve(text.size());
    size_t start = 0;  // 0-based: everything before it is in r
    int number = 0;
    // ReplaceText("aaaa", "aa", "X", 2, 0) traced: the match at 0 is number 1 and only "a" is
    // copied; the match at 1 is number 2, gets "X", and start moves to 3; nothing fits after that,
    // giving "aXa".
    for (;;) {
        const int p = PosFrom(oldPart, text, int(start + 1), ignoreCase);
        // An empty oldPart never matches, so nothing is replaced.
        if (p == 0) break;
        const size_t at = size_t(p - 1);
        ++number;
        if (number >= first && (unlimited || number <= last)) {
            r.append(text, start, at - start);
            r += newPart;
            start = at + oldPart.size();
        } else {
            // Go on one character after the start so that an overlapping
            // occurrence gets the next number.
            r.append(text, start, at + 1 - start);
            start = at + 1;
        }
    }
    r.append(text, start, std::string::npos);
    return trim ? Trim(r) : r;
}

}  // namespace

std::string ReplaceText(const std::string& text, const std::string& oldPart,
                        const std::string& newPart, int first, int last, bool trim) {
    return ReplaceRange(text, oldPart, newPart, first, last, trim, false);
}

std::string ReplaceTextIgnoreCase(const std::string& text, const std::string& oldPart,
                                  const std::string& newPart, int first, int last, bool trim) {
    return ReplaceRange(text, oldPart, newPart, first, last, trim, true);
}

std::string ReplaceRepeated(const std::string& text, const std::string& oldPart,
                            const std::string& newPart, bool trim) {
    std::string r = text;
    int p = PosFrom(oldPart, r, 1, false);
    // When newPart itself contains oldPart nothing is replaced at all, since every rewrite would
    // leave a new match behind.
    if (p > 0 && PosFrom(oldPart, newPart, 1, false) == 0) {
        // A rewrite that does not shrink the text need not end in general;
        // this bound is far beyond any real use and only stops a runaway.
        long budget = 1L << 20;
        while (p > 0 && budget-- > 0) {
            r.replace(size_t(p - 1), oldPart.size(), newPart);
            // Text before p - len(old) + 1 is unchanged and held no match.
            const int from = p - int(oldPart.size()) + 1;
            // A replacement can join up to len(old) - 1 bytes before it into a new match:
            // ReplaceRepeated("aab", "ab", "b", false) makes "ab", restarts at 1 and ends with
            // "b".
            p = PosFrom(oldPart, r, from < 1 ? 1 : from, false);
        }
    }
    return trim ? Trim(r) : r;
}

}  // namespace kv
