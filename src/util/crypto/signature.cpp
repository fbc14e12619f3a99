// The portable half of signature checking: key texts, sizes, and the
// message digest in front of the provider's verification.
#include "util/crypto/signature.h"

#include "util/crypto/sha256.h"

namespace kv {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The 64 bytes X || Y of the kPublicKeyTextLength digits at `digits`;
// empty when any of them is not a hexadecimal digit.
std::string KeyFromDigits(const char* digits) {
    std::string xy(kPublicKeyBytes, '\0');
    for (size_t i = 0; i < kPublicKeyBytes; ++i) {
        const int high = HexDigit(digits[2 * i]);
        const int low = HexDigit(digits[2 * i + 1]);
        if (high < 0 || low < 0) return std::string();
        xy[i] = char(high << 4 | low);
    }
    return xy;
}

// Every item of a key field is a key text of fixed length, each but the
// last followed by the separator: item i starts at i * kKeyItemStride.
constexpr size_t kKeyItemStride = kPublicKeyTextLength + 1;

// The key (X || Y) at `index` of a field PublicKeyCount accepts.
std::string KeyAt(const std::string& field, size_t index) { return KeyFromDigits(field.data() + index * kKeyItemStride); }

}  // namespace

std::string PublicKeyFromText(const std::string& text) {
    return text.size() == kPublicKeyTextLength ? KeyFromDigits(text.data()) : std::string();
}

std::string PublicKeyText(const std::string& xy) {
    if (xy.size() != kPublicKeyBytes) return std::string();
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(kPublicKeyTextLength);
    for (const char c : xy) {
        text.push_back(kDigits[uint8_t(c) >> 4]);
        text.push_back(kDigits[uint8_t(c) & 0xF]);
    }
    return text;
}

size_t PublicKeyCount(const std::string& field) {
    // The length alone rules out empty items, short or long items and
    // lists too long, before anything is read.
    const size_t count = (field.size() + 1) / kKeyItemStride;
    if ((field.size() + 1) % kKeyItemStride != 0 || count > kMaxPublicKeys) return 0;
    for (size_t i = 0; i < field.size(); ++i) {
        const bool separatorPlace = i % kKeyItemStride == kPublicKeyTextLength;
        if (separatorPlace ? field[i] != kPublicKeySeparator : HexDigit(field[i]) < 0) return 0;
    }
    return count;
}

std::vector<std::string> PublicKeysFromField(const std::string& field) {
    std::vector<std::string> keys;
    const size_t count = PublicKeyCount(field);
    for (size_t i = 0; i < count; ++i) keys.push_back(KeyAt(field, i));
    return keys;
}

std::string PublicKeyField(const std::vector<std::string>& keys) {
    std::string field;
    for (const std::string& xy : keys) {
        const std::string text = PublicKeyText(xy);
        if (text.empty()) return std::string();
        if (!field.empty()) field += kPublicKeySeparator;
        field += text;
    }
    return field;
}

bool VerifyDigestSignatureByField(const std::string& digest, const std::string& signature,
                                  const std::string& keyField) {
    const size_t count = PublicKeyCount(keyField);
    for (size_t i = 0; i < count; ++i)
        if (VerifyDigestSignature(digest, signature, KeyAt(keyField, i))) return true;
    return false;
}

bool VerifyDetachedSignature(const std::string& message, const std::string& signature, const std::string& keyField) {
    if (PublicKeyCount(keyField) == 0 || signature.size() != kSignatureBytes) return false;
    const std::string digest = Sha256Of(message);
    return !digest.empty() && VerifyDigestSignatureByField(digest, signature, keyField);
}

}  // namespace kv
