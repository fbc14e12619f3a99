// Field lists ("|&OK|&Cancel|"), which carry header texts, language
// tables, button captions and override lists. The input is a list
// followed by three bytes of parameters (an index, flags, a length):
// every reader must stay inside it and agree with a plain split of the
// list, and every builder must give back the fields it was handed.
#include <fuzzer/FuzzedDataProvider.h>

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "util/text/field_list.h"
#include "util/text/text_utils.h"

namespace {

using kv::FieldList;

// The fields of a list: the texts between consecutive separators, the
// first character being the separator.
std::vector<std::string> Split(const std::string& list) {
    std::vector<std::string> fields;
    if (list.empty()) return fields;
    size_t start = 1;
    for (size_t p = list.find(list[0], start); p != std::string::npos; p = list.find(list[0], start)) {
        fields.push_back(list.substr(start, p - start));
        start = p + 1;
    }
    return fields;
}

// A list the builders can represent exactly: no code 0 (the count stops
// there) and a separator left free (all 255 other codes in the fields
// leave none to choose).
bool Representable(const std::vector<std::string>& fields) {
    std::bitset<256> used;
    for (const std::string& f : fields)
        for (const char c : f) used.set(uint8_t(c));
    return !used.test(0) && used.count() < 255;
}

// The indexes worth reading in a list of `count` fields (reading each
// scans from the start, so not all of them).
std::vector<int> Probes(int count, int index) { return {-2, -1, 0, 1, index, count / 2, count - 1, count}; }

// A built list holds exactly the fields it was handed.
void CheckFields(const std::string& list, const std::vector<std::string>& fields) {
    FUZZ_CHECK(FieldList::Count(list) == int(fields.size()));
    FUZZ_CHECK(Split(list) == fields);
    for (const int i : Probes(int(fields.size()), 2)) {
        const int at = i == -1 ? int(fields.size()) - 1 : i;  // -1: the last
        const bool inside = at >= 0 && size_t(at) < fields.size();
        FUZZ_CHECK(FieldList::Get(list, i, "?") == (inside && !fields[size_t(at)].empty() ? fields[size_t(at)] : "?"));
    }
}

void Read(const std::string& list, int index, const std::string& item, uint8_t flags) {
    const int count = FieldList::Count(list);
    const std::vector<std::string> fields = Split(list);
    const bool closed = list.size() >= 2 && list.back() == list.front();
    FUZZ_CHECK(count >= 0 && size_t(count) <= fields.size());
    if (closed && list.find('\0', 1) == std::string::npos) FUZZ_CHECK(size_t(count) == fields.size());
    for (const int i : Probes(count, index)) {
        const std::string field = FieldList::Get(list, i, "?");
        const int at = i == -1 ? count - 1 : i;
        if (at >= 0 && size_t(at) < fields.size() && !fields[size_t(at)].empty())
            FUZZ_CHECK(field == fields[size_t(at)]);
        else
            FUZZ_CHECK(field == "?");
    }
    (void)FieldList::GetInt64(list, index, 0);

    const std::string value = FieldList::GetValue(list, item, "\x01" "missing", "\x01" "empty");
    if (!list.empty() && value[0] != '\x01') FUZZ_CHECK(value.find(list[0]) == std::string::npos);

    const int found = FieldList::IndexOf(list, item, flags & 1, -1);
    FUZZ_CHECK(found >= -1);
    (void)FieldList::Contains(list, item, flags & 2, flags & 4);
    // A field is found at its own index or an earlier one equal to it,
    // when neither the list nor the field has anything to trim and the
    // separator is no letter (whose case the search ignores).
    if (index >= 0 && size_t(index) < fields.size() && closed) {
        const std::string& f = fields[size_t(index)];
        const char sep = list[0];
        const bool letter = (sep >= 'a' && sep <= 'z') || (sep >= 'A' && sep <= 'Z');
        if (!letter && !f.empty() && kv::Trim(f) == f && kv::Trim(list) == list) {
            const int at = FieldList::IndexOf(list, f, false, -1);
            FUZZ_CHECK(at >= 0 && at <= index);
            FUZZ_CHECK(kv::SameText(fields[size_t(at)], f));
            FUZZ_CHECK(FieldList::Contains(list, f, false, false));
        }
    }
}

void Build(const std::string& list, int index, const std::string& item) {
    std::vector<std::string> fields = Split(list);
    // What a list that does not end with its separator holds, in the
    // builders' view, is also just the fields before the last separator.
    const bool exact = list.find('\0') == std::string::npos && Representable(fields) &&
                       !list.empty() && list.back() == list.front() && list.size() >= 2;

    const std::string fromArray = FieldList::FromArray(fields, false);
    if (exact) CheckFields(fromArray, fields);

    const std::string reversed = FieldList::Reverse(list);
    if (exact) FUZZ_CHECK(FieldList::Reverse(reversed) == list);

    const std::string put = FieldList::Put(list, index, item);
    if (exact && index >= 0 && item.find('\0') == std::string::npos) {
        std::vector<std::string> expected = fields;
        if (size_t(index) >= expected.size()) expected.resize(size_t(index) + 1);
        expected[size_t(index)] = item;
        if (Representable(expected)) CheckFields(put, expected);
    }

    const std::string deleted = FieldList::Delete(list, index);
    if (exact && index >= 0 && size_t(index) < fields.size()) {
        std::vector<std::string> expected = fields;
        expected.erase(expected.begin() + index);
        CheckFields(deleted, expected);
    }

    const std::string appended = FieldList::Append(list, {item, item}, false);
    if (exact && item.find('\0') == std::string::npos) {
        std::vector<std::string> expected = fields;
        expected.push_back(item);
        expected.push_back(item);
        if (Representable(expected)) CheckFields(appended, expected);
    }

    // Keys and values zip back into the list when every field is a pair.
    std::string keys, values;
    FieldList::SplitPairs(list, keys, values);
    FUZZ_CHECK(keys == FieldList::Lefts(list) && values == FieldList::Rights(list));
    bool pairs = !fields.empty();
    for (const std::string& f : fields) pairs = pairs && f.find('=') != std::string::npos;
    const std::string zipped = FieldList::Zip(keys, values, false);
    if (exact && pairs) CheckFields(zipped, fields);
    (void)FieldList::Zip(keys, values, true);

    const std::string distinct = FieldList::Distinct(list);
    if (exact) {
        const std::vector<std::string> kept = Split(distinct);
        for (size_t i = 0; i < kept.size(); ++i) {
            FUZZ_CHECK(!kept[i].empty());
            for (size_t j = 0; j < i; ++j) FUZZ_CHECK(!kv::SameTextTrimmed(kept[i], kept[j]));
        }
    }
    (void)FieldList::TrimEmpty(list, true, true);
    (void)FieldList::Normalize(list);
    (void)FieldList::ChangeSeparator(list, item.empty() ? '|' : item[0]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider provider(data, size);
    // The parameters come from the end, so that a list at the front of a
    // seed stays intact.
    const int index = provider.ConsumeIntegralInRange<int>(-2, 61);
    const uint8_t flags = provider.ConsumeIntegral<uint8_t>();
    const size_t itemLength = provider.ConsumeIntegralInRange<size_t>(0, 40);
    const std::string list = provider.ConsumeRemainingBytesAsString();
    // The item is a field of the list or its start, so that searches hit.
    std::string item = FieldList::Get(list, index < 0 ? 0 : index);
    if (flags & 8) item = item.substr(0, itemLength % (item.size() + 1));
    if (flags & 16) item = list.substr(list.size() / 2, itemLength);

    Read(list, index, item, flags);
    Build(list, index, item);
    return 0;
}
