#pragma once
// What the end-to-end tests of signed downloads share: a publisher's key
// pair made by the Windows builder, its signatures over files, and the
// changes an attacker could make to a file or a signature.
#include <gtest/gtest.h>

#include <string>

#include "harness/harness.h"
#include "kvpack/sign_command.h"
#include "kvpack/signing.h"
#include "util/crypto/signature.h"

namespace kv::test {

// A key pair in the test's folder: the private key file, and the public
// key as the package carries it.
class PublisherKey {
public:
    PublisherKey(const TempDir& dir, const std::string& name)
        : privatePath_(dir.File(name)), publicPath_(pack::PublicKeyPathFor(privatePath_)) {
        std::string error, xy;
        EXPECT_TRUE(pack::GenerateKeyFiles(privatePath_, publicPath_, error)) << error;
        EXPECT_TRUE(pack::ReadPublicKeyFile(publicPath_, xy, error)) << error;
        text_ = PublicKeyText(xy);
    }

    // The public key file (PEM), as kvpack --update-key reads it.
    const std::string& PublicPath() const { return publicPath_; }

    // 128 hexadecimal digits: what --update-key / --download-key put in.
    const std::string& Text() const { return text_; }

    // The 64-byte signature over the file at `path`.
    std::string Sign(const std::string& path) const {
        std::string signature, error;
        EXPECT_TRUE(pack::SignFile(path, privatePath_, signature, error)) << error;
        EXPECT_EQ(signature.size(), kSignatureBytes);
        return signature;
    }

    // The signature over `bytes`, written for that in `scratch` first.
    std::string SignBytes(const std::string& bytes, const std::string& scratch) const {
        EXPECT_TRUE(WriteWholeFile(scratch, bytes));
        return Sign(scratch);
    }

private:
    std::string privatePath_;
    std::string publicPath_;
    std::string text_;
};

// `bytes` with one bit of the byte at `at` flipped.
inline std::string FlipBit(std::string bytes, size_t at) {
    if (at < bytes.size()) bytes[at] = char(bytes[at] ^ 0x10);
    return bytes;
}

}  // namespace kv::test
