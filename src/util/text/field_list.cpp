/*
 * Reads and builds lists whose first character is the separator and whose fields are the texts
 * between consecutive separators. Builders join fields with code 0 as a provisional separator and
 * pass the text to Normalize. Normalize swaps code 0 for the first candidate absent from every
 * field, so a field may hold the list's old separator. Count stops at a code 0, and an empty text
 * is the list without fields.
 */
#include "util/text/field_list.h"

#include <algorithm>
#include <cstddef>

#include "util/text/text_numbers.h"
#include "util/text/text_utils.h"

namespace kv {

namespace {

// Separator used while a list is being built; Normalize picks the real one.
constexpr char kProvisional = '\0';
// Tried in this order; the first one absent from the fields wins.
const char kCandidates[] = {'|', '*', '~', '^', '!', '@', '#', '$', '&', char(255)};

bool Has(const std::string& s, char c) { return s.find(c) != std::string::npos; }

// The fields as texts between consecutive separators; text after the last
// separator of a list that does not end with it is not a field.
std::vector<std::string> Fields(const std::string& list) {
    std::vector<std::string> fields;
    if (list.empty()) return fields;
    const char sep = list[0];
    size_t start = 1;
    for (size_t p = list.find(sep, start); p != std::string::npos; p = list.find(sep, start)) {
        fields.push_back(list.substr(start, p - start));
        start = p + 1;
    }
    return fields;
}

// sep + each field + sep.
std::string Join(const std::vector<std::string>& fields, char sep) {
    std::string r(1, sep);
    for (const std::string& f : fields) {
        r += f;
        r += sep;
    }
    return r;
}

}  // namespace

// ---- Reading --------------------------------------------------------------

int FieldList::Count(const std::string& list) {
    // "|a|b|" counts 2; a text whose last character differs from its first counts 0, whatever it
    // holds.
    if (list.size() < 2 || list.back() != list.front()) return 0;
    const char sep = list[0];
    int n = 0;
    for (size_t i = 1; i < list.size() && list[i] != '\0'; ++i)
        if (list[i] == sep) ++n;
    return n;
}

std::string FieldList::Get(const std::string& list, int index, const std::string& def) {
    // A lone code 0 is an unfinished empty list, so it has no field.
    if (list.empty() || (list.size() == 1 && list[0] == kProvisional)) return def;
    // Index -1 goes through Count, so a list not closed by its separator has no last field and
    // gives `def`.
    if (index == -1) index = Count(list) - 1;
    if (index < 0) return def;
    const char sep = list[0];
    size_t start = 1;
    int number = 0;
    for (size_t p = list.find(sep, start); p != std::string::npos; p = list.find(sep, start)) {
        if (number == index) {
            if (p == start) return def;
            return list.substr(start, p - start);
        }
        ++number;
        start = p + 1;
    }
    return def;
}

int64_t FieldList::GetInt64(const std::string& list, int index, int64_t def) {
    // A missing or empty field reaches the conversion as empty text, together with `def`.
    return StrToInt64Def(Get(list, index, std::string()), def);
}

std::string FieldList::GetValue(const std::string& list, const std::string& key,
                          const std::string& defMissing, const std::string& defEmpty) {
    if (list.size() < 3 || list.back() != list.front()) return defMissing;
    const char sep = list[0];
    std::string search = sep + key;
    // The '=' is added unless the key already ends in one; a key of "=" alone still gets it.
    if (key.empty() || key.back() != '=' || key == "=") search += '=';
    std::string text = list;
    if (Has(text, ' ')) {
        // Tolerate "| key = value|": one blank after the separator and any
        // blanks before '='; the value keeps its own blanks.
        text = ReplaceText(text, std::string(1, sep) + ' ', std::string(1, sep), 0, 0, false);
        text = ReplaceRepeated(text, " =", "=", false);
    }
    // PosText gives a 1-based position, 0 when absent, hence the p - 1.
    const int p = PosText(search, text);
    if (p == 0) return defMissing;
    // "|a=1|b=|" with key "b": "|b=" is at 5, so the value starts at index 7, where the next '|'
    // stands, and the empty value gives `defEmpty`.
    const size_t from = size_t(p - 1) + search.size();
    const size_t end = text.find(sep, from);
    const std::string value = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
    return value.empty() ? defEmpty : value;
}

int FieldList::IndexOf(const std::string& list, const std::string& item, bool prefix, int def) {
    const std::string text = UpperCase(Trim(list));
    const std::string upper = UpperCase(item);
    if (text.empty() || upper.empty()) return def;
    const char sep = text[0];
    auto find = [&](const std::string& what) {
        std::string needle = sep + what;
        if (!prefix) needle += sep;
        // Searching from position 1, the needle must begin at a separator, and without `prefix` it
        // must also end at one, so "A" does not match field "AB".
        return PosFrom(needle, text, 1, false);
    };
    int p = find(upper);
    if (p == 0) p = find(Trim(upper));
    if (p == 0) return def;
    int n = 0;
    // The index is the count of separators after the first, up to the match: "|A|B|C|" with "c"
    // matches at 5, and the separators at 3 and 5 give 2.
    for (int i = 2; i <= p; ++i)
        if (text[size_t(i - 1)] == sep) ++n;
    return n;
}

bool FieldList::Contains(const std::string& list, const std::string& item, bool ignoreCase, bool trim) {
    const std::string l = trim ? Trim(list) : list;
    const std::string it = trim ? Trim(item) : item;
    if (l.empty() || it.empty()) return false;
    const std::string needle = l[0] + it + l[0];
    return PosFrom(needle, l, 1, ignoreCase) != 0;
}

// ---- Building -------------------------------------------------------------

std::string FieldList::Lefts(const std::string& list) {
    std::string keys, values;
    SplitPairs(list, keys, values);
    return keys;
}

std::string FieldList::Rights(const std::string& list) {
    std::string keys, values;
    SplitPairs(list, keys, values);
    return values;
}

void FieldList::SplitPairs(const std::string& list, std::string& keys, std::string& values) {
    // Both lists are built on code 0 so that Normalize can give them a separator that none of
    // their keys or values holds.
    std::string k(1, kProvisional), v(1, kProvisional);
    for (const std::string& f : Fields(list)) {
        const size_t eq = f.find('=');
        if (eq != std::string::npos) {
            k += f.substr(0, eq);
            v += f.substr(eq + 1);
        }
        // A field without '=' still adds an empty field to both, keeping keys and values aligned:
        // "|a=1|b|" gives "|a||" and "|1||".
        k += kProvisional;
        v += kProvisional;
    }
    keys = Normalize(k);
    values = Normalize(v);
}

std::string FieldList::Zip(const std::string& keys, const std::string& values, bool dropTrailingEmpty) {
    const std::string k = dropTrailingEmpty ? TrimEmpty(keys, true, false) : keys;
    const std::string v = dropTrailingEmpty ? TrimEmpty(values, true, false) : values;
    // The longer list sets the length; absent or empty entries read as "" through Get, so "|a|b|"
    // and "|1|" give "|a=1|b=|".
    const int n = Count(k) > Count(v) ? Count(k) : Count(v);
    std::string r(1, kProvisional);
    for (int i = 0; i < n; ++i) {
        r += Get(k, i) + '=' + Get(v, i);
        r += kProvisional;
    }
    return Normalize(r);
}

std::string FieldList::Delete(const std::string& list, int index) {
    // An index at or past Count returns the list as it came.
    if (list.empty() || Count(list) <= index) return list;
    std::vector<std::string> fields = Fields(list);
    if (index >= 0 && size_t(index) < fields.size()) fields.erase(fields.begin() + index);
    return Join(fields, list[0]);
}

std::string FieldList::Put(const std::string& list, int index, const std::string& value) {
    const std::string l = list.empty() ? std::string("|") : list;
    const char sep = l[0];
    const int64_t count = Count(l);
    // Computed in 64 bits so that index + 1 cannot overflow; the list grows with empty fields:
    // Put("|a|", 2, "x") gives "|a||x|".
    const size_t n = size_t(int64_t(index) + 1 > count ? int64_t(index) + 1 : count);
    std::vector<std::string> fields = Fields(l);
    fields.resize(n);
    if (index >= 0) fields[size_t(index)] = value;
    const std::string joined = Join(fields, kProvisional);
    // The old separator stays when the value does not hold it; otherwise Normalize picks another.
    if (!Has(joined, sep)) return ReplaceChar(joined, kProvisional, sep);
    return Normalize(joined);
}

std::string FieldList::FromArray(const std::vector<std::string>& items, bool distinct) {
    if (items.empty()) return std::string();
    const std::string r = Normalize(Join(items, kProvisional));
    return distinct ? Distinct(r) : r;
}

std::string FieldList::Append(const std::string& list, const std::vector<std::string>& items,
                        bool distinct) {
    std::string r;
    if (list.empty()) {
        r = FromArray(items, false);
    } else {
        const char sep = list[0];
        std::string added;
        for (const std::string& it : items) {
            added += it;
            added += kProvisional;
        }
        // An item holding the list's separator makes the whole list rebuild on code 0 with a fresh
        // separator; otherwise the items follow the list's closing separator.
        if (Has(added, sep))
            r = Normalize(ReplaceChar(list, sep, kProvisional) + added);
        else
            r = list + ReplaceChar(added, kProvisional, sep);
    }
    return distinct ? Distinct(r) : r;
}

std::string FieldList::Reverse(const std::string& list) {
    if (list.empty()) return list;
    std::vector<std::string> fields = Fields(list);
    return Join(std::vector<std::string>(fields.rbegin(), fields.rend()), list[0]);
}

std::string FieldList::Distinct(const std::string& list) {
    if (list.empty()) return list;
    // Each field is compared trimmed and upper-cased with the kept ones
    // treated alike, so that " a" and "a" are one field in either order.
    std::vector<std::string> kept, seen;
    for (const std::string& f : Fields(list)) {
        const std::string key = UpperCase(Trim(f));
        // Empty fields are dropped, and the first spelling of each duplicate is kept.
        if (f.empty() || std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
        seen.push_back(key);
        kept.push_back(f);
    }
    // FromArray may pick another separator, so the list's own is put back; the kept fields came
    // from between its separators and cannot hold it.
    return ChangeSeparator(FromArray(kept, false), list[0]);
}

std::string FieldList::TrimEmpty(const std::string& list, bool atEnd, bool atStart) {
    // Only the fields Count sees (those before a code 0) are trimmed: the
    // empty run that ends at the last of them, and the one that starts the
    // list. One split and one join, however many fields go.
    const int counted = Count(list);
    if (counted == 0 || !(atEnd || atStart)) return list.size() == 1 ? std::string() : list;
    std::vector<std::string> fields = Fields(list);
    size_t end = size_t(counted);
    // "|a|||" with atEnd: end falls from 3 to 1, giving "|a|".
    if (atEnd)
        while (end > 0 && fields[end - 1].empty()) --end;
    size_t begin = 0;
    if (atStart)
        while (begin < end && fields[begin].empty()) ++begin;
    if (begin == 0 && end == size_t(counted)) return list;
    fields.erase(fields.begin() + std::ptrdiff_t(end), fields.begin() + counted);
    fields.erase(fields.begin(), fields.begin() + std::ptrdiff_t(begin));
    const std::string r = Join(fields, list[0]);
    // With every field gone only the separator would remain, which stands for no fields.
    return r.size() == 1 ? std::string() : r;
}

std::string FieldList::Normalize(const std::string& list) {
    if (list.empty()) return list;
    // A list without code 0 has its separator turned into code 0, which then counts as free below:
    // "*a|b*" finds '|' taken and '*' free, and comes back unchanged.
    std::string r = Has(list, kProvisional) ? list : ReplaceChar(list, list[0], kProvisional);
    const char first = r[0];
    bool replaced = false;
    for (char c : kCandidates) {
        if (!Has(r, c)) {
            r = ReplaceChar(r, first, c);
            replaced = true;
            break;
        }
    }
    // The fields use all ten candidates. Code 0 cannot stay the separator
    // (Count stops at it), so take the lowest other code the fields do not
    // use; the fields stay intact. Only a list that holds every code keeps
    // code 0.
    if (!replaced && first == kProvisional) {
        for (int code = 1; code < 255; ++code) {
            if (!Has(r, char(code))) {
                r = ReplaceChar(r, first, char(code));
                break;
            }
        }
    }
    return r.size() == 1 ? std::string() : r;
}

std::string FieldList::ChangeSeparator(const std::string& list, char separator) {
    if (list.empty()) return list;
    // Every occurrence of the first character is replaced, so a field holding `separator` would
    // read as two.
    return ReplaceChar(list, list[0], separator);
}

}  // namespace kv
