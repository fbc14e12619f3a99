#pragma once
// Update and download tokens: short secrets of a product line, stored
// scrambled in the package header and in token files. The comparisons of
// TGFileInfo that use them (SameDownloadToken, CheckToken) live in
// tokens.cpp beside the reader.
#include <cstddef>
#include <string>

namespace kv {

// Kinds of file CheckToken compares against a package's update token (the
// agent's download kinds).
constexpr int kTokenFilePackage = 2;    // a setup package
constexpr int kTokenFileTokenText = 3;  // a token text (the inform file)

// Largest token text CheckToken reads; a larger file is refused.
constexpr size_t kMaxTokenTextSize = 16u * 1024 * 1024;

// The clear token of a scrambled one in `clear`; false (and `clear`
// empty) when the text fails the embedded check or its padding counts do
// not fit its length. Comparisons use this so that a damaged token never
// equals anything.
bool TryDescrambleToken(const std::string& scrambled, std::string& clear);

// The clear token of a scrambled one. A text that fails the embedded
// check gives a fresh random number below 99999 as decimal text, so a
// damaged token shown or compared by text practically never matches.
std::string DescrambleToken(const std::string& scrambled);

// Splits a token text, x|token|a|b|rest, optionally in the "Scrambled=01"
// form: `token` gets the descrambled token, `rest` the payload after the
// fourth '|'. From a missing '|' on, both the part taken and the rest are
// empty. Returns whether the token descrambled; when not, `token` is a
// random number text as from DescrambleToken.
bool ParseTokenText(const std::string& text, std::string& token, std::string& rest);

}  // namespace kv
