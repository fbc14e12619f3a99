/*
 * Exact conversions between doubles and decimal text, done on integers of any size so that only
 * the last step rounds. FixedPointText splits a double's bits into a significand and a power of
 * two, scales by 10^decimals, shifts, and rounds half to even before printing the digits.
 * DecimalTextValue gathers the text's digits into one integer and divides two big numbers to get
 * 56 quotient bits. It then rounds those bits to the 53 of a double, or to the subnormal step,
 * also half to even. PaddedIntText pads an integer to a width.
 */
#include "util/text/exact_decimal.h"

#include <cstring>
#include <limits>
#include <vector>

namespace kv {
namespace {

// A non-negative integer of any size: 32-bit words, lowest first, no zero
// word on top. Only what exact conversion needs.
class BigNumber {
public:
    // For example, 2^32+5 gives the words {5, 1}. Zero gives no words, which keeps the
    // no-zero-top-word rule.
    explicit BigNumber(uint64_t value) {
        for (; value != 0; value >>= 32) words_.push_back(uint32_t(value));
    }

    bool IsZero() const { return words_.empty(); }

    // For example, the words {0, 5} give 32 + 3 = 35.
    size_t BitLength() const {
        if (words_.empty()) return 0;
        size_t bits = 32 * (words_.size() - 1);
        for (uint32_t top = words_.back(); top != 0; top >>= 1) ++bits;
        return bits;
    }

    bool Bit(size_t index) const {
        const size_t word = index / 32;
        // An index above the top word reads as 0.
        return word < words_.size() && (words_[word] >> (index % 32) & 1) != 0;
    }

    // Any of the bits below `index` set.
    bool AnyBitBelow(size_t index) const {
        const size_t whole = index / 32;
        for (size_t i = 0; i < whole && i < words_.size(); ++i)
            if (words_[i] != 0) return true;
        // When index is a multiple of 32 the mask is 0, and only the whole words below count. For
        // index 33, word 0 is tested whole and then bit 0 of word 1.
        const uint32_t mask = (uint32_t(1) << (index % 32)) - 1;
        return whole < words_.size() && (words_[whole] & mask) != 0;
    }

    // this = this * factor + addend
    void MultiplyAdd(uint32_t factor, uint32_t addend) {
        // On zero the loop does not run and a nonzero addend is pushed as the only word (0*10+7
        // gives {7}). An addend of 0 leaves zero empty.
        uint64_t carry = addend;
        for (uint32_t& word : words_) {
            const uint64_t t = uint64_t(word) * factor + carry;
            word = uint32_t(t);
            carry = t >> 32;
        }
        if (carry != 0) words_.push_back(uint32_t(carry));
    }

    // this = this / divisor; returns the remainder.
    uint32_t Divide(uint32_t divisor) {
        uint64_t remainder = 0;
        // Works from the top word down, and each remainder becomes the high half of the next lower
        // step.
        for (size_t i = words_.size(); i-- > 0;) {
            const uint64_t t = remainder << 32 | words_[i];
            words_[i] = uint32_t(t / divisor);
            remainder = t % divisor;
        }
        Trim();
        return uint32_t(remainder);
    }

    void ShiftLeft(size_t bits) {
        if (words_.empty()) return;
        // Zero has returned above, so no zero words are created. Whole words go in at the bottom,
        // then the remaining bits carry upward.
        words_.insert(words_.begin(), bits / 32, 0);
        const unsigned r = unsigned(bits % 32);
        if (r == 0) return;
        uint32_t carry = 0;
        for (uint32_t& word : words_) {
            const uint32_t next = word >> (32 - r);
            word = word << r | carry;
            carry = next;
        }
        if (carry != 0) words_.push_back(carry);
    }

    void ShiftRight(size_t bits) {
        const size_t whole = bits / 32;
        // Shifting out more words than exist leaves zero.
        words_.erase(words_.begin(), words_.begin() + long(whole < words_.size() ? whole : words_.size()));
        const unsigned r = unsigned(bits % 32);
        if (r != 0) {
            for (size_t i = 0; i < words_.size(); ++i) {
                // When r is nonzero, the low bits of the next higher word fill the top of this
                // word.
                const uint32_t high = i + 1 < words_.size() ? words_[i + 1] << (32 - r) : 0;
                words_[i] = words_[i] >> r | high;
            }
        }
        Trim();
    }

    int Compare(const BigNumber& other) const {
        // Sizes decide first because neither number has a zero top word.
        if (words_.size() != other.words_.size()) return words_.size() < other.words_.size() ? -1 : 1;
        for (size_t i = words_.size(); i-- > 0;)
            if (words_[i] != other.words_[i]) return words_[i] < other.words_[i] ? -1 : 1;
        return 0;
    }

    // this = this - other, where other <= this.
    void Subtract(const BigNumber& other) {
        uint64_t borrow = 0;
        for (size_t i = 0; i < words_.size(); ++i) {
            // Needs other <= this. `take` can reach 2^32 (a full word plus a borrow), which is why
            // it is 64-bit; the wrap then leaves the word unchanged with a borrow of 1.
            const uint64_t take = (i < other.words_.size() ? other.words_[i] : 0) + borrow;
            borrow = words_[i] < take ? 1 : 0;
            words_[i] = uint32_t(words_[i] - take);
        }
        Trim();
    }

    // this = this * 10^count
    void MultiplyByPowerOfTen(int64_t count) {
        // Nine at a time, because 10^9 fits in one word.
        for (; count >= 9; count -= 9) MultiplyAdd(1000000000, 0);
        for (; count > 0; --count) MultiplyAdd(10, 0);
    }

    // The decimal digits, "0" for zero.
    std::string Digits() const {
        BigNumber rest = *this;
        std::string reversed;
        // A do-while loop, so zero yields "0".
        do {
            reversed += char('0' + rest.Divide(10));
        } while (!rest.IsZero());
        return std::string(reversed.rbegin(), reversed.rend());
    }

private:
    void Trim() {
        while (!words_.empty() && words_.back() == 0) words_.pop_back();
    }

    std::vector<uint32_t> words_;
};

// The leading bit that a normal double does not store.
constexpr uint64_t kHiddenBit = uint64_t(1) << 52;

double FromBits(uint64_t raw) {
    double value;
    std::memcpy(&value, &raw, sizeof value);
    return value;
}

}  // namespace

std::string FixedPointText(double value, int decimals) {
    // Any negative count means six decimals.
    if (decimals < 0) decimals = 6;
    uint64_t raw;
    std::memcpy(&raw, &value, sizeof raw);
    const int field = int(raw >> 52 & 0x7FF);
    const uint64_t fraction = raw & (kHiddenBit - 1);
    if (field == 0x7FF && fraction != 0) return "nan";
    // The sign bit is kept for -0 too, which prints as "-0.000000".
    std::string text = raw >> 63 != 0 ? "-" : "";
    if (field == 0x7FF) return text + "inf";

    // value * 10^decimals = significand * 10^decimals * 2^exponent, rounded
    // to a whole number.
    BigNumber scaled(field == 0 ? fraction : fraction | kHiddenBit);
    // A normal value is (fraction | 2^52) * 2^(field-1075); a subnormal uses field 1 with no
    // hidden bit. For 1.0 that is 2^52 * 2^-52.
    const int exponent = (field == 0 ? 1 : field) - 1075;
    scaled.MultiplyByPowerOfTen(decimals);
    if (exponent >= 0) {
        scaled.ShiftLeft(size_t(exponent));
    } else {
        const size_t shift = size_t(-exponent);
        // Rounds half to even at the bits being shifted out. For 1.5 the significand is 3*2^51
        // with shift 52: bit 51 is the half, nothing lies below it, and the kept 1 is odd, so the
        // result is 2. For 2.5 the kept 2 is even, so it stays 2.
        const bool half = scaled.Bit(shift - 1);
        const bool belowHalf = scaled.AnyBitBelow(shift - 1);
        scaled.ShiftRight(shift);
        if (half && (belowHalf || scaled.Bit(0))) scaled.MultiplyAdd(1, 1);
    }

    std::string digits = scaled.Digits();
    const size_t fractionDigits = size_t(decimals);
    // Pads so at least one digit stands before the point: "5" with 3 decimals becomes "0005" and
    // then "0.005".
    if (digits.size() <= fractionDigits) digits.insert(0, fractionDigits + 1 - digits.size(), '0');
    text.append(digits, 0, digits.size() - fractionDigits);
    if (fractionDigits > 0) text.append(1, '.').append(digits, digits.size() - fractionDigits, fractionDigits);
    return text;
}

std::string PaddedIntText(int64_t value, int width, char pad) {
    // Negating in unsigned arithmetic keeps INT64_MIN in range.
    uint64_t magnitude = value < 0 ? 0 - uint64_t(value) : uint64_t(value);
    std::string digits;
    do {
        digits.insert(digits.begin(), char('0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    const std::string sign = value < 0 ? "-" : "";
    const size_t used = sign.size() + digits.size();
    const size_t fill = width > 0 && size_t(width) > used ? size_t(width) - used : 0;
    // Zeros go after the sign (-42 at width 5 gives "-0042"); any other pad goes before it ("
    // -42").
    if (pad == '0') return sign + std::string(fill, '0') + digits;
    return std::string(fill, pad) + sign + digits;
}

double DecimalTextValue(const std::string& number) {
    size_t i = 0;
    const size_t n = number.size();
    bool negative = false;
    if (i < n && (number[i] == '+' || number[i] == '-')) negative = number[i++] == '-';

    // The digits from the first non-zero one on, as one integer, and the
    // power of ten of its last digit.
    BigNumber digits(0);
    int64_t significant = 0;
    int64_t exponent = 0;
    bool afterPoint = false;
    for (; i < n && number[i] != 'e' && number[i] != 'E'; ++i) {
        if (number[i] == '.') {
            afterPoint = true;
            continue;
        }
        // Each digit after the point lowers the exponent, leading zeros included. "0.0125" gives
        // digits 125, exponent -4 and significant 3.
        if (afterPoint) --exponent;
        // Leading zeros are skipped; zeros after the first nonzero digit are kept.
        if (significant > 0 || number[i] != '0') {
            digits.MultiplyAdd(10, uint32_t(number[i] - '0'));
            ++significant;
        }
    }
    if (i < n) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (number[i] == '+' || number[i] == '-')) negativeExponent = number[i++] == '-';
        // Held at a bound no text's own digits can make up for: past it
        // the value is zero or infinite either way.
        constexpr int64_t kBound = 1000000000000000;
        int64_t written = 0;
        // Once the bound is reached it is held, so a very long exponent cannot overflow.
        for (; i < n; ++i) written = written < kBound ? written * 10 + (number[i] - '0') : kBound;
        exponent += negativeExponent ? -written : written;
    }

    // A negative zero is built from the sign bit alone.
    const double zero = FromBits(negative ? uint64_t(1) << 63 : 0);
    const double infinite = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    if (significant == 0) return zero;
    // 10^(magnitude-1) <= value < 10^magnitude
    const int64_t magnitude = significant + exponent;
    if (magnitude > 310) return infinite;
    if (magnitude < -324) return zero;

    // numerator / denominator = value * 2^shift, brought into (2^54, 2^56).
    BigNumber numerator = digits;
    BigNumber denominator(1);
    if (exponent >= 0) numerator.MultiplyByPowerOfTen(exponent);
    else denominator.MultiplyByPowerOfTen(-exponent);
    // If the bit lengths differ by d, the ratio lies between 2^(d-1) and 2^(d+1). Shifting by 55-d
    // brings it between 2^54 and 2^56.
    const long shift = 55 - (long(numerator.BitLength()) - long(denominator.BitLength()));
    if (shift > 0) numerator.ShiftLeft(size_t(shift));
    else denominator.ShiftLeft(size_t(-shift));

    uint64_t quotient = 0;
    // Long division one bit at a time: the denominator starts at 2^55 times its size and is halved
    // each step, which yields the quotient's 56 bits.
    denominator.ShiftLeft(55);
    for (int bit = 55; bit >= 0; --bit) {
        if (numerator.Compare(denominator) >= 0) {
            numerator.Subtract(denominator);
            quotient |= uint64_t(1) << bit;
        }
        denominator.ShiftRight(1);
    }
    // A nonzero remainder means the true value lies strictly above the quotient; this acts as the
    // sticky bit for rounding.
    const bool inexact = !numerator.IsZero();

    // Rounded to 53 bits, or to the weight 2^-1074 of the smallest
    // subnormal when that is coarser.
    long bits = 0;
    while (bits < 64 && quotient >> bits != 0) ++bits;
    // The quotient's lowest bit weighs 2^-shift. Normally bits-53 bits are dropped (2 or 3), but
    // the kept lowest bit must not weigh less than 2^-1074, so tiny values drop more.
    const long drop = bits - 53 > shift - 1074 ? bits - 53 : shift - 1074;
    // Here the quotient is below half the smallest step, so the result is zero. When drop equals
    // bits, the top bit is the half bit and can still round up.
    if (drop > bits) return zero;
    const uint64_t kept = quotient >> drop;
    const bool half = (quotient >> (drop - 1) & 1) != 0;
    const bool belowHalf = (quotient & ((uint64_t(1) << (drop - 1)) - 1)) != 0 || inexact;
    uint64_t significand = kept + (half && (belowHalf || (kept & 1) != 0) ? 1 : 0);
    long lowestBit = drop - shift;
    // Rounding carried into bit 53, so the value is halved and its exponent raised.
    if (significand == kHiddenBit << 1) {
        significand >>= 1;
        ++lowestBit;
    }
    uint64_t raw = significand;  // a subnormal's lowest bit is 2^-1074
    if (significand >= kHiddenBit) {
        // Significand * 2^lowestBit equals 1.f * 2^(lowestBit+52), so the bias is
        // lowestBit+52+1023. For 1.0, lowestBit is -52, giving 1023. A subnormal that rounds up to
        // 2^52 gets biased 1.
        const long biased = lowestBit + 1075;
        if (biased >= 0x7FF) return infinite;
        raw = uint64_t(biased) << 52 | (significand - kHiddenBit);
    }
    return FromBits(raw | (negative ? uint64_t(1) << 63 : 0));
}

}  // namespace kv
