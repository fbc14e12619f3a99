// The portable half of signature checking: key texts, sizes, and the
// message digest in front of the provider's verification.
#include "util/crypto/signature.h"

#include <utility>

#include "util/crypto/sha256.h"

namespace kv {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string PublicKeyFromText(const std::string& text) {
    if (text.size() != kPublicKeyTextLength) return std::string();
    std::string xy(kPublicKeyBytes, '\0');
    for (size_t i = 0; i < kPublicKeyBytes; ++i) {
        const int high = HexDigit(text[2 * i]);
        const int low = HexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0) return std::string();
        xy[i] = char(high << 4 | low);
    }
    return xy;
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

std::vector<std::string> PublicKeysFromField(const std::string& field) {
    std::vector<std::string> keys;
    // Longer than the longest list: refused before anything is split.
    if (field.size() > kMaxPublicKeys * (kPublicKeyTextLength + 1) - 1) return keys;
    for (size_t start = 0;;) {
        const size_t end = field.find(kPublicKeySeparator, start);
        const size_t length = (end == std::string::npos ? field.size() : end) - start;
        std::string xy = PublicKeyFromText(field.substr(start, length));
        if (xy.empty() || keys.size() == kMaxPublicKeys) return std::vector<std::string>();
        keys.push_back(std::move(xy));
        if (end == std::string::npos) return keys;
        start = end + 1;
    }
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

bool VerifyDigestSignatureByAny(const std::string& digest, const std::string& signature,
                                const std::vector<std::string>& keys) {
    for (const std::string& xy : keys)
        if (VerifyDigestSignature(digest, signature, xy)) return true;
    return false;
}

bool VerifyDetachedSignature(const std::string& message, const std::string& signature, const std::string& keyField) {
    const std::vector<std::string> keys = PublicKeysFromField(keyField);
    if (keys.empty() || signature.size() != kSignatureBytes) return false;
    const std::string digest = Sha256Of(message);
    return !digest.empty() && VerifyDigestSignatureByAny(digest, signature, keys);
}

}  // namespace kv
