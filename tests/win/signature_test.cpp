// Publisher signatures under Wine: the verifier the agent will use (CNG,
// bcrypt.dll from the system folder) against signatures the Windows
// builder makes in-process with CNG, and against published test vectors.
// The native builder's and openssl's signatures meet this verifier in
// tests/e2e/signature_cross_test.sh.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "harness/harness.h"
#include "kvpack/key_der.h"
#include "kvpack/sign_command.h"
#include "kvpack/signing.h"
#include "package/signed_file.h"
#include "util/crypto/cng_win.h"
#include "util/crypto/sha256.h"
#include "util/crypto/signature.h"
#include "util/crypto/signature_win.h"
#include "util/text/text_utils.h"
#include "util/win/system_library_win.h"

namespace {

using namespace kv::test;

// Turns each pair of hex digits into one byte. The loop needs two characters left, so an odd
// trailing digit is dropped. A pair that does not start with a hex digit makes std::stoi throw.
std::string FromHex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(char(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// RFC 6979, A.2.5: the P-256 key and its deterministic SHA-256 signatures
// of "sample" and "test".
const std::string kRfcKey = FromHex(
    "60FED4BA255A9D31C961EB74C6356D68C049B8923B61FA6CE669622E60F29FB6"
    "7903FE1008B8BC99A41AE9E95628BC64F2F1B20C2D7E9F5177A3C294D4462299");
// Each of these values is 128 hex digits, so 64 bytes. kRfcKey is the point passed to
// CngVerifyDigest and PublicKeyText below, in the same role as key.xy.
const std::string kRfcSample = FromHex(
    "EFD48B2AACB6A8FD1140DD9CD45E81D69D2C877B56AAF991C34D0EA84EAF3716"
    "F7CB1C942D657C41D436C7A1B6E29F65F3E900DBB9AFF4064DC4AB2F843ACDA8");
const std::string kRfcTest = FromHex(
    "F1ABB023518351CD71D881567B1EA663ED3EFCF6C5132B354F28D3B0B7D38367"
    "019F4113742A2B14BD25926B49C649155F267E60D3814B4C0CC84250E46F0083");

// Paths of a generated key's two files, plus the public point read back from the public file. xy
// is passed to CngVerifyDigest, and text, its form for PublicKeyText, goes to the Verify*Signature
// calls.
struct KeyPair {
    std::string privatePath;
    std::string publicPath;
    std::string xy;
    std::string text;
};

// Each test gets its own TempDir, and every helper below writes its files inside it.
class CngSignatureTest : public ::testing::Test {
protected:
    // An ASSERT failing in SetUp stops the test before its body runs when the folder could not be
    // made.
    void SetUp() override { ASSERT_TRUE(dir.Valid()); }

    // Generates a key pair at dir/name, with the public file at the path PublicKeyPathFor derives
    // from it. It then reads the point back from that file, so xy is what a verifier would load.
    KeyPair NewKey(const std::string& name) {
        KeyPair k;
        k.privatePath = dir.File(name);
        k.publicPath = kv::pack::PublicKeyPathFor(k.privatePath);
        std::string error;
        // EXPECT rather than ASSERT because this helper returns a value. A failure is recorded and
        // the test goes on with whatever the key fields hold.
        EXPECT_TRUE(kv::pack::GenerateKeyFiles(k.privatePath, k.publicPath, error)) << error;
        EXPECT_TRUE(kv::pack::ReadPublicKeyFile(k.publicPath, k.xy, error)) << error;
        k.text = kv::PublicKeyText(k.xy);
        return k;
    }

    // Writes bytes to dir/name and returns the full path, so a file can be made and named in one
    // expression.
    std::string File(const std::string& name, const std::string& bytes) {
        EXPECT_TRUE(WriteWholeFile(dir.File(name), bytes));
        return dir.File(name);
    }

    // Signs the file's content with the private key file and returns the signature bytes. On
    // failure the test is marked failed and the string is returned as SignFile left it.
    std::string Sign(const std::string& path, const KeyPair& key) {
        std::string signature, error;
        EXPECT_TRUE(kv::pack::SignFile(path, key.privatePath, signature, error)) << error;
        return signature;
    }

    TempDir dir;
};

// Fixed vectors need no generated key, so these tests run without the fixture.
TEST(CngVerifier, PublishedVectorsVerifyAndTheirChangesAreInvalidSignatures) {
    // Checked first because every verification below goes through Cng(); a missing library then
    // fails here with its cause named.
    ASSERT_NE(kv::Cng(), nullptr) << "bcrypt.dll or one of its functions is missing";
    // 0 is the success status. Raw statuses are compared so that a refused signature can be told
    // from a call that failed.
    EXPECT_EQ(kv::CngVerifyDigest(kv::Sha256Of("sample"), kRfcSample, kRfcKey), 0);
    EXPECT_EQ(kv::CngVerifyDigest(kv::Sha256Of("test"), kRfcTest, kRfcKey), 0);
    EXPECT_TRUE(kv::VerifyDetachedSignature("sample", kRfcSample, kv::PublicKeyText(kRfcKey)));
    // The signature of the other message, and a changed message.
    EXPECT_EQ(kv::CngVerifyDigest(kv::Sha256Of("sample"), kRfcTest, kRfcKey), kv::kStatusInvalidSignature);
    EXPECT_EQ(kv::CngVerifyDigest(kv::Sha256Of("Sample"), kRfcSample, kRfcKey), kv::kStatusInvalidSignature);
    // VerifyDetachedSignature hashes the message itself, so one extra byte of message is enough to
    // refuse it.
    EXPECT_FALSE(kv::VerifyDetachedSignature("samples", kRfcSample, kv::PublicKeyText(kRfcKey)));
    // The status tells a refused signature from a refused call.
    EXPECT_EQ(kv::CngVerifyDigest(kv::Sha256Of("sample"), kRfcSample.substr(1), kRfcKey), kv::kStatusInvalidParameter);
    // With an empty key text there is no point to verify against, and the boolean call answers
    // false.
    EXPECT_FALSE(kv::VerifyDetachedSignature("sample", kRfcSample, ""));
}

// Checks the digest of a whole buffer and of a buffer fed in pieces, both against fixed values.
TEST(CngVerifier, Sha256MatchesThePublishedDigests) {
    const std::string abc = kv::Sha256Of("abc");
    EXPECT_EQ(abc, FromHex("BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"));
    kv::Sha256 pieces;
    const std::string million(1000000, 'a');
    // Pieces of 65536 bytes: the million splits into 15 full pieces and a last one of 1000000 -
    // 983040 = 16960 bytes, so Update also takes a short tail.
    for (size_t i = 0; i < million.size(); i += 65536)
        ASSERT_TRUE(pieces.Update(million.data() + i, std::min<size_t>(65536, million.size() - i)));
    std::string digest;
    ASSERT_TRUE(pieces.Finish(digest));
    EXPECT_EQ(digest, FromHex("CDC76E5C9914FB9281A1C7E284D73E67F1809A48A497200E046D39CCC7112CD0"));
}

// Cng() loads bcrypt.dll, so afterwards GetModuleHandleA finds it in this process. Its file must
// be the one SystemLibraryPath names.
TEST(CngVerifier, BcryptComesFromTheSystemFolder) {
    ASSERT_NE(kv::Cng(), nullptr);
    const HMODULE module = GetModuleHandleA("bcrypt.dll");
    ASSERT_NE(module, nullptr);
    char path[MAX_PATH] = {0};
    ASSERT_GT(GetModuleFileNameA(module, path, MAX_PATH), 0u);
    EXPECT_TRUE(kv::SameText(path, kv::SystemLibraryPath("bcrypt.dll"))) << path;
}

// One signature is checked three ways: against the digest, against the message in memory, and as a
// file with its .sig beside it.
TEST_F(CngSignatureTest, WindowsBuilderSignatureVerifiesAndEveryTamperingIsRefused) {
    const KeyPair key = NewKey("release.key");
    const std::string message = std::string(70000, 'u') + "update setup";
    const std::string path = File("Setup.exe", message);
    const std::string signature = Sign(path, key);
    ASSERT_EQ(signature.size(), kv::kSignatureBytes);
    const std::string digest = kv::Sha256Of(message);
    EXPECT_EQ(kv::CngVerifyDigest(digest, signature, key.xy), 0);
    EXPECT_TRUE(kv::VerifyDetachedSignature(message, signature, key.text));
    ASSERT_TRUE(WriteWholeFile(kv::SignaturePathFor(path), signature));
    EXPECT_TRUE(kv::VerifyFileSignature(path, kv::SignaturePathFor(path), key.text));

    // Every byte of the signature, each with another bit flipped.
    for (size_t i = 0; i < signature.size(); ++i) {
        std::string tampered = signature;
        // Flips bit i % 8 of byte i: byte 0 gets bit 0, byte 9 gets bit 1. Every bit position is
        // hit somewhere across the signature.
        tampered[i] = char(tampered[i] ^ (1 << (i % 8)));
        EXPECT_EQ(kv::CngVerifyDigest(digest, tampered, key.xy), kv::kStatusInvalidSignature) << "byte " << i;
    }
    // A flipped byte of the file, at its start, middle and end.
    for (const size_t at : {size_t(0), message.size() / 2, message.size() - 1}) {
        std::string changed = message;
        changed[at] = char(changed[at] ^ 0x01);
        // Each pass rewrites the file with only that byte changed. The .sig file stays the one
        // made for the original message.
        ASSERT_TRUE(WriteWholeFile(path, changed));
        EXPECT_FALSE(kv::VerifyFileSignature(path, kv::SignaturePathFor(path), key.text)) << "byte " << at;
        // The same change checked at the digest level, where the status must be a refused
        // signature, not a failed call.
        EXPECT_EQ(kv::CngVerifyDigest(kv::Sha256Of(changed), signature, key.xy), kv::kStatusInvalidSignature);
    }
}

// Each key verifies only its own signature, and the test crosses them both ways.
TEST_F(CngSignatureTest, AnotherKeysSignatureIsAnInvalidSignature) {
    const KeyPair mine = NewKey("mine.key");
    const KeyPair other = NewKey("other.key");
    // Two equal points would make the cross checks below pass for no reason.
    ASSERT_NE(mine.xy, other.xy);
    const std::string path = File("App.info", "[Version]\r\nVersionNew=2\r\n");
    const std::string digest = kv::Sha256Of("[Version]\r\nVersionNew=2\r\n");
    const std::string theirs = Sign(path, other);
    EXPECT_EQ(kv::CngVerifyDigest(digest, theirs, other.xy), 0);
    EXPECT_EQ(kv::CngVerifyDigest(digest, theirs, mine.xy), kv::kStatusInvalidSignature);
    EXPECT_EQ(kv::CngVerifyDigest(digest, Sign(path, mine), other.xy), kv::kStatusInvalidSignature);
}

// A file whose signature held stays as it was checked while it is held:
// others may read it, but not write, rename or delete it; a file that
// failed is not held.
TEST_F(CngSignatureTest, AHeldFileCannotBeChangedUntilItIsLetGo) {
    const KeyPair key = NewKey("release.key");
    const std::string path = File("setup.exe", std::string(5000, 's'));
    const std::string sigPath = File("setup.exe.sig", Sign(path, key));
    // The open itself shares everything, so a failure means the held handle denies that access,
    // not that this open refused to share.
    auto opens = [&](DWORD access) {
        const HANDLE h = CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        CloseHandle(h);
        return true;
    };

    std::unique_ptr<kv::ByteSource> held;
    // On success, held keeps the file open. The checks below show its sharing lets readers in but
    // keeps writers, renames and deletes out.
    ASSERT_TRUE(kv::VerifyHeldFileSignature(path, sigPath, key.text, held));
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(opens(GENERIC_READ));
    EXPECT_FALSE(opens(GENERIC_WRITE));
    EXPECT_FALSE(MoveFileExA(path.c_str(), dir.File("moved.exe").c_str(), 0));
    EXPECT_FALSE(DeleteFileA(path.c_str()));
    // Dropping the byte source lets the file go, and writing works again.
    held.reset();
    EXPECT_TRUE(opens(GENERIC_WRITE));

    const KeyPair other = NewKey("other.key");
    // With the wrong key the check fails, held is left null and the file stays free to write.
    EXPECT_FALSE(kv::VerifyHeldFileSignature(path, sigPath, other.text, held));
    EXPECT_EQ(held, nullptr);
    EXPECT_TRUE(opens(GENERIC_WRITE));
}

// The key files read back through the PEM and DER decoders must give the same point that
// ReadPublicKeyFile gave.
TEST_F(CngSignatureTest, KeyFilesOfTheWindowsBuilderAreTheUsualForms) {
    const KeyPair key = NewKey("release.key");
    std::string der, xy, d, error;
    ASSERT_TRUE(kv::pack::PemDecode(ReadWholeFile(key.publicPath), "PUBLIC KEY", der));
    ASSERT_TRUE(kv::pack::PublicKeyFromInfo(der, xy, error)) << error;
    EXPECT_EQ(xy, key.xy);
    ASSERT_TRUE(kv::pack::PemDecode(ReadWholeFile(key.privatePath), "PRIVATE KEY", der));
    ASSERT_TRUE(kv::pack::PrivateKeyFromDer(der, true, d, xy, error)) << error;
    EXPECT_EQ(xy, key.xy);
    // Never replaced, and never given where a public key belongs.
    EXPECT_FALSE(kv::pack::GenerateKeyFiles(key.privatePath, dir.File("new.pub"), error));
    EXPECT_NE(error.find("exists"), std::string::npos) << error;
    EXPECT_FALSE(FileExists(dir.File("new.pub")));
    // The private key's file given where a public key belongs is refused, with an error naming the
    // private key.
    EXPECT_FALSE(kv::pack::ReadPublicKeyFile(key.privatePath, xy, error));
    EXPECT_NE(error.find("private key"), std::string::npos) << error;
    // A point that is not on the curve: Wine's provider takes it when the
    // key is read (so the builder cannot refuse it here), but nothing ever
    // verifies with it, not even a signature made for the true point.
    std::string offCurve = key.xy;
    offCurve[63] = char(offCurve[63] ^ 1);
    const std::string message = "signed by the true key";
    const std::string signature = Sign(File("m", message), key);
    EXPECT_EQ(kv::CngVerifyDigest(kv::Sha256Of(message), signature, key.xy), 0);
    EXPECT_NE(kv::CngVerifyDigest(kv::Sha256Of(message), signature, offCurve), 0);
    EXPECT_FALSE(kv::VerifyDetachedSignature(message, signature, kv::PublicKeyText(offCurve)));
}

// Drives the command front end with argument lists: sign and verify return 0, and verify returns 1
// with "NOT signed" in out once the file has changed.
TEST_F(CngSignatureTest, CommandsRunWithCng) {
    const KeyPair key = NewKey("release.key");
    const std::string setup = File("Setup.exe", "setup bytes");
    std::string out, err;
    ASSERT_EQ(kv::pack::RunSigningCommand({"sign", setup, "--key", key.privatePath}, out, err), 0) << err;
    EXPECT_EQ(ReadWholeFile(setup + ".sig").size(), kv::kSignatureBytes);
    EXPECT_EQ(kv::pack::RunSigningCommand({"verify", setup, "--key", key.publicPath}, out, err), 0) << err << out;
    // The same round trip with --der given to both commands.
    ASSERT_EQ(kv::pack::RunSigningCommand({"sign", setup, "--key", key.privatePath, "--der"}, out, err), 0) << err;
    EXPECT_EQ(kv::pack::RunSigningCommand({"verify", setup, "--key", key.publicPath, "--der"}, out, err), 0) << out;
    ASSERT_TRUE(WriteWholeFile(setup, "setup bytes, changed"));
    EXPECT_EQ(kv::pack::RunSigningCommand({"verify", setup, "--key", key.publicPath}, out, err), 1);
    EXPECT_NE(out.find("NOT signed"), std::string::npos) << out;
}

}  // namespace
