/*
 * Builds and parses the DER and PEM forms of P-256 keys and ECDSA signatures by hand. Writers nest
 * Tlv calls from the inside out, so each element's content and length are complete before its
 * header is written. Readers walk the same nesting by opening a fresh DerReader over each
 * element's content. Both key readers end in PointFromBits, so a key is accepted only with an
 * uncompressed 64-byte point. Private keys pass through ReadEcPrivateKey whether or not they are
 * wrapped in PKCS #8.
 */
#include "kvpack/key_der.h"

#include <cstdint>

namespace kv::pack {
namespace {

constexpr size_t kCoordinate = 32;  // bytes of d, X, Y, r and s on P-256

// DER tags used here.
constexpr uint8_t kInteger = 0x02;
constexpr uint8_t kBitString = 0x03;
constexpr uint8_t kOctetString = 0x04;
constexpr uint8_t kOid = 0x06;
constexpr uint8_t kSequence = 0x30;
// Context-specific constructed tags: in an ECPrivateKey, [0] holds the curve parameters and [1]
// the public key.
constexpr uint8_t kContext0 = 0xA0;
constexpr uint8_t kContext1 = 0xA1;

// 1.2.840.10045.2.1 (id-ecPublicKey) and 1.2.840.10045.3.1.7 (prime256v1).
const std::string kEcPublicKeyOid("\x2A\x86\x48\xCE\x3D\x02\x01", 7);
const std::string kP256Oid("\x2A\x86\x48\xCE\x3D\x03\x01\x07", 8);

// ---- Writing ---------------------------------------------------------------

std::string Tlv(uint8_t tag, const std::string& content) {
    // Short length form below 128 bytes, else 0x81 plus one byte, or 0x82 plus two bytes. For
    // example, 200 content bytes get the header tag, 81, C8.
    std::string out(1, char(tag));
    const size_t n = content.size();
    if (n < 0x80) {
        out.push_back(char(n));
    } else if (n < 0x100) {
        out.push_back(char(0x81));
        out.push_back(char(n));
    } else {
        out.push_back(char(0x82));
        out.push_back(char(n >> 8));
        out.push_back(char(n & 0xFF));
    }
    return out + content;
}

// The AlgorithmIdentifier shared by SubjectPublicKeyInfo and PKCS #8: a SEQUENCE of the key-type
// OID and the curve OID.
std::string AlgorithmP256() { return Tlv(kSequence, Tlv(kOid, kEcPublicKeyOid) + Tlv(kOid, kP256Oid)); }

// The BIT STRING content is a zero unused-bits byte, then 0x04 for an uncompressed point, then X
// and Y: 66 bytes in all.
std::string PublicPoint(const std::string& xy) { return Tlv(kBitString, std::string(1, '\0') + "\x04" + xy); }

// A non-negative INTEGER from big-endian bytes: leading zeros dropped, one
// zero put back where the first byte has its high bit set.
std::string UnsignedInteger(const std::string& bytes) {
    // Stops before the last byte, so an all-zero value keeps one zero. Input 00 00 9A ... drops
    // both zeros, then gets one back because 0x9A has its high bit set.
    size_t first = 0;
    while (first + 1 < bytes.size() && bytes[first] == '\0') ++first;
    std::string v = bytes.substr(first);
    if (v.empty() || (uint8_t(v[0]) & 0x80) != 0) v.insert(v.begin(), '\0');
    return Tlv(kInteger, v);
}

// ---- Reading ---------------------------------------------------------------

// A cursor over DER bytes; every length is checked against what is left.
class DerReader {
public:
    // Holds a reference, so the string must outlive the reader. Read copies content out with
    // substr.
    explicit DerReader(const std::string& bytes) : bytes_(bytes), at_(0), end_(bytes.size()) {}

    bool AtEnd() const { return at_ == end_; }
    // The next element's tag, or 0 at the end.
    uint8_t PeekTag() const { return AtEnd() ? 0 : uint8_t(bytes_[at_]); }

    // Reads one element of `tag`; `content` receives its bytes.
    bool Read(uint8_t tag, std::string& content) {
        // Needs at least a tag byte and one length byte.
        if (end_ - at_ < 2 || uint8_t(bytes_[at_]) != tag) return false;
        size_t pos = at_ + 1;
        size_t n = uint8_t(bytes_[pos++]);
        if (n >= 0x80) {
            const size_t digits = n & 0x7F;
            // Only one or two length bytes are taken, so lengths stop at 65535.
            if (digits == 0 || digits > 2 || end_ - pos < digits) return false;  // indefinite or huge
            n = 0;
            for (size_t i = 0; i < digits; ++i) n = n << 8 | uint8_t(bytes_[pos++]);
        }
        if (end_ - pos < n) return false;
        content = bytes_.substr(pos, n);
        // The cursor advances only on success; every failure leaves at_ where it was.
        at_ = pos + n;
        return true;
    }

private:
    const std::string& bytes_;
    size_t at_;
    size_t end_;
};

// The content of a single element of `tag` that fills `bytes` entirely.
bool ReadOnly(const std::string& bytes, uint8_t tag, std::string& content) {
    DerReader r(bytes);
    // Any bytes after the element make this fail.
    return r.Read(tag, content) && r.AtEnd();
}

bool ReadAlgorithm(DerReader& r) {
    std::string algorithm, oid, curve;
    if (!r.Read(kSequence, algorithm)) return false;
    DerReader a(algorithm);
    // Requires exactly the ecPublicKey OID followed by the prime256v1 OID, so keys on any other
    // curve are rejected here.
    return a.Read(kOid, oid) && oid == kEcPublicKeyOid && a.Read(kOid, curve) && curve == kP256Oid && a.AtEnd();
}

// X || Y from the content of a BIT STRING holding an uncompressed point.
bool PointFromBits(const std::string& bits, std::string& xy, std::string& error) {
    // A compressed point is 34 bytes: the unused-bits byte, 02 or 03, then X. It is singled out
    // only to give a clearer message.
    if (bits.size() == 2 + kCoordinate && (bits[1] == '\x02' || bits[1] == '\x03')) {
        error = "the key's point is compressed; write it uncompressed (openssl's default)";
        return false;
    }
    if (bits.size() != 2 + 2 * kCoordinate || bits[0] != '\0' || bits[1] != '\x04') {
        error = "the key's point is not an uncompressed P-256 point";
        return false;
    }
    xy = bits.substr(2);
    return true;
}

// A non-negative INTEGER's value as `width` big-endian bytes.
bool FixedWidth(const std::string& integer, size_t width, std::string& out) {
    // An empty INTEGER, or one whose first byte has the high bit set, is treated as negative and
    // rejected.
    if (integer.empty() || (uint8_t(integer[0]) & 0x80) != 0) return false;  // negative
    size_t first = 0;
    while (first < integer.size() && integer[first] == '\0') ++first;
    // A 33-byte value 00 plus 32 bytes keeps 32 significant bytes. A 31-byte value gets one zero
    // in front to reach 32.
    if (integer.size() - first > width) return false;
    out = std::string(width - (integer.size() - first), '\0') + integer.substr(first);
    return true;
}

bool ReadEcPrivateKey(const std::string& der, std::string& d, std::string& xy, std::string& error) {
    std::string body, version, secret, params, publicKey;
    DerReader top(der);
    if (!top.Read(kSequence, body) || !top.AtEnd()) {
        error = "the private key is not a DER structure";
        return false;
    }
    DerReader r(body);
    // SEC 1 requires version to be exactly the single byte 1.
    if (!r.Read(kInteger, version) || version != std::string(1, '\x01') || !r.Read(kOctetString, secret)) {
        error = "the private key is not an EC private key";
        return false;
    }
    if (secret.empty() || secret.size() > kCoordinate) {
        error = "the private key's secret is not a P-256 number";
        return false;
    }
    // A secret shorter than 32 bytes is left-padded with zeros, so 31 bytes gain one zero.
    d = std::string(kCoordinate - secret.size(), '\0') + secret;
    // The [0] parameters are optional. When present, they must hold only the P-256 OID.
    if (r.PeekTag() == kContext0) {
        std::string oid;
        if (!r.Read(kContext0, params) || !ReadOnly(params, kOid, oid) || oid != kP256Oid) {
            error = "the private key is not on the P-256 curve";
            return false;
        }
    }
    std::string bits;
    // The [1] public key is required because the caller needs X || Y. Nothing after it is read.
    if (r.PeekTag() != kContext1 || !r.Read(kContext1, publicKey) || !ReadOnly(publicKey, kBitString, bits)) {
        error = "the private key file lacks its public point; write it again with openssl";
        return false;
    }
    return PointFromBits(bits, xy, error);
}

// ---- Base64 ----------------------------------------------------------------

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

std::string Base64Encode(const std::string& bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // n counts the bytes in this group: 3, or 1 or 2 for the last group. Two leftover bytes
        // give one '=' and one leftover byte gives two.
        const size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        if (n > 1) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (n > 2) v |= uint8_t(bytes[i + 2]);
        out.push_back(kBase64[v >> 18 & 63]);
        out.push_back(kBase64[v >> 12 & 63]);
        out.push_back(n > 1 ? kBase64[v >> 6 & 63] : '=');
        out.push_back(n > 2 ? kBase64[v & 63] : '=');
    }
    return out;
}

// Whitespace is skipped; padding only at the end; false for anything else.
bool Base64Decode(const std::string& text, std::string& bytes) {
    bytes.clear();
    uint32_t v = 0;
    int bits = 0;
    size_t padding = 0;
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        const int value = Base64Value(c);
        // A character after any '=' fails, so padding can only come at the end.
        if (value < 0 || padding > 0) return false;
        v = v << 6 | uint32_t(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            // At most 6 unread bits remain after each output, so bits that shift out of v's top
            // are never needed.
            bytes.push_back(char(v >> bits & 0xFF));
        }
    }
    // Left over: nothing (no padding), 2 bits of three characters ("="),
    // 4 bits of two characters ("==").
    return (bits == 0 && padding == 0) || (bits == 2 && padding == 1) || (bits == 4 && padding == 2);
}

}  // namespace

std::string PemEncode(const std::string& label, const std::string& der) {
    const std::string body = Base64Encode(der);
    std::string out = "-----BEGIN " + label + "-----\n";
    // Lines of 64 characters; the last line may be shorter.
    for (size_t i = 0; i < body.size(); i += 64) out += body.substr(i, 64) + "\n";
    return out + "-----END " + label + "-----\n";
}

bool PemDecode(const std::string& text, const std::string& label, std::string& der) {
    const std::string begin = "-----BEGIN " + label + "-----";
    const std::string end = "-----END " + label + "-----";
    size_t from = 0;
    for (;;) {
        from = text.find(begin, from);
        if (from == std::string::npos) return false;
        // A line of its own: "BEGIN EC PRIVATE KEY" must not pass for "BEGIN PRIVATE KEY".
        if (from == 0 || text[from - 1] == '\n') break;
        // Skipping this mid-line match lets the next find move past it.
        from += begin.size();
    }
    const size_t bodyAt = from + begin.size();
    // The end marker is searched from the body's start. The newlines between the markers are
    // skipped by Base64Decode.
    const size_t to = text.find(end, bodyAt);
    if (to == std::string::npos) return false;
    const std::string body = text.substr(bodyAt, to - bodyAt);
    // Encrypted legacy keys carry "Proc-Type:" headers; they are not read.
    if (body.find(':') != std::string::npos) return false;
    // A block that decodes to nothing also counts as failure.
    return Base64Decode(body, der) && !der.empty();
}

std::string PublicKeyInfoDer(const std::string& xy) {
    // A wrong size gives an empty string, which the caller must check for.
    if (xy.size() != 2 * kCoordinate) return std::string();
    return Tlv(kSequence, AlgorithmP256() + PublicPoint(xy));
}

bool PublicKeyFromInfo(const std::string& der, std::string& xy, std::string& error) {
    std::string body, bits;
    DerReader top(der);
    if (!top.Read(kSequence, body) || !top.AtEnd()) {
        error = "the public key is not a DER structure";
        return false;
    }
    DerReader r(body);
    if (!ReadAlgorithm(r)) {
        error = "the public key is not an EC key on the P-256 curve";
        return false;
    }
    if (!r.Read(kBitString, bits) || !r.AtEnd()) {
        error = "the public key has no point";
        return false;
    }
    return PointFromBits(bits, xy, error);
}

std::string PrivateKeyInfoDer(const std::string& d, const std::string& xy) {
    if (d.size() != kCoordinate || xy.size() != 2 * kCoordinate) return std::string();
    const std::string ecPrivateKey =
        Tlv(kSequence, Tlv(kInteger, std::string(1, '\x01')) + Tlv(kOctetString, d) + Tlv(kContext1, PublicPoint(xy)));
    // PKCS #8 version 0, the algorithm, then an OCTET STRING wrapping the SEC 1 key with version
    // 1, d and the [1] point. [0] is left out because the algorithm already names the curve.
    return Tlv(kSequence, Tlv(kInteger, std::string(1, '\0')) + AlgorithmP256() + Tlv(kOctetString, ecPrivateKey));
}

bool PrivateKeyFromDer(const std::string& der, bool pkcs8, std::string& d, std::string& xy, std::string& error) {
    if (!pkcs8) return ReadEcPrivateKey(der, d, xy, error);
    std::string body, version, inner;
    DerReader top(der);
    if (!top.Read(kSequence, body) || !top.AtEnd()) {
        error = "the private key is not a DER structure";
        return false;
    }
    DerReader r(body);
    // PKCS #8 version 1 is encoded as the INTEGER 0.
    if (!r.Read(kInteger, version) || version != std::string(1, '\0')) {
        error = "the private key is not a PKCS #8 key of version 1";
        return false;
    }
    if (!ReadAlgorithm(r)) {
        error = "the private key is not an EC key on the P-256 curve";
        return false;
    }
    // Optional attributes ([0]) may follow; they are not needed.
    if (!r.Read(kOctetString, inner)) {
        error = "the private key holds no EC private key";
        return false;
    }
    // The OCTET STRING's content is parsed as a complete SEC 1 key, which may repeat the curve in
    // its own [0].
    return ReadEcPrivateKey(inner, d, xy, error);
}

std::string SignatureToDer(const std::string& raw) {
    if (raw.size() != 2 * kCoordinate) return std::string();
    // Each INTEGER is 1 to 33 content bytes, so the SEQUENCE stays under 128 bytes and uses the
    // short length form.
    return Tlv(kSequence, UnsignedInteger(raw.substr(0, kCoordinate)) + UnsignedInteger(raw.substr(kCoordinate)));
}

bool SignatureFromDer(const std::string& der, std::string& raw) {
    std::string body, r, s, fixedR, fixedS;
    if (!ReadOnly(der, kSequence, body)) return false;
    DerReader reader(body);
    // Exactly two INTEGERs are allowed, with nothing after them.
    if (!reader.Read(kInteger, r) || !reader.Read(kInteger, s) || !reader.AtEnd()) return false;
    if (!FixedWidth(r, kCoordinate, fixedR) || !FixedWidth(s, kCoordinate, fixedS)) return false;
    // r and s, each padded to 32 bytes: 64 bytes in all.
    raw = fixedR + fixedS;
    return true;
}

}  // namespace kv::pack
