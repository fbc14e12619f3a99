// Publisher signatures on the host: the verifier the agent uses (here over
// libcrypto), the builder's keys and signatures, the openssl command line,
// and the portable key and signature encodings the Windows builder uses,
// all held to each other.
#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/ecdsa.h>
#include <sys/stat.h>

#include <cstdlib>
#include <random>

#include "kvpack/key_der.h"
#include "kvpack/sign_command.h"
#include "kvpack/signing.h"
#include "pack_test_util.h"
#include "package/byte_source.h"
#include "package/signed_file.h"
#include "util/crypto/sha256.h"
#include "util/crypto/signature.h"

namespace kv {
namespace {

using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

// Repeatable pseudo-random bytes: the same seed always gives the same bytes. char() keeps the low
// eight bits of each draw.
std::string RandomBytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = char(rng());
    return s;
}

// Lower-case hex of each byte, high nibble first, used to compare digests with their published
// text.
std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        // The cast to uint8_t keeps bytes above 0x7F from turning negative before the shift.
        out.push_back(kDigits[uint8_t(c) >> 4]);
        out.push_back(kDigits[uint8_t(c) & 0xF]);
    }
    return out;
}

// Runs the command in the shell with both output streams sent to the log file, then reads the log
// so a failed expectation can print it. Returns true only for exit status 0.
bool RunShell(const std::string& command, const std::string& log, std::string& output) {
    // The parentheses make the redirection cover a whole && chain, such as the one in
    // PortableKeyReadersRefuseOtherKeys.
    const int rc = std::system(("(" + command + ") >" + log + " 2>&1").c_str());
    output = ReadBytes(log);
    return rc == 0;
}

// The order n of the P-256 group, big-endian.
const std::string kOrder = [] {
    const unsigned char n[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF,
                                 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xBC, 0xE6, 0xFA, 0xAD, 0xA7, 0x17,
                                 0x9E, 0x84, 0xF3, 0xB9, 0xCA, 0xC2, 0xFC, 0x63, 0x25, 0x51};
    // Used as an r or s equal to n, which a verifier must refuse, since ECDSA components must lie
    // in 1..n-1.
    return std::string(reinterpret_cast<const char*>(n), 32);
}();

// A key pair made by the builder, with its public key read back.
struct KeyPair {
    // Private key file written by the builder.
    std::string privatePath;
    // Public key file next to it, named by PublicKeyPathFor.
    std::string publicPath;
    // Public point as 64 raw bytes, X then Y, read back from the public file.
    std::string xy;
    // The same point as 128 hex digits, the form the verifier takes.
    std::string text;
};

// Gives each test its own scratch folder for key, data and signature files.
class SignatureTest : public ::testing::Test {
protected:
    ScratchDir dir;

    // Generates a key pair with the builder and keeps the public key in every form the tests use.
    // A failure is reported, but the test goes on with empty fields.
    KeyPair NewKey(const std::string& name) {
        KeyPair k;
        k.privatePath = dir / name;
        k.publicPath = pack::PublicKeyPathFor(k.privatePath);
        std::string error;
        EXPECT_TRUE(pack::GenerateKeyFiles(k.privatePath, k.publicPath, error)) << error;
        EXPECT_TRUE(pack::ReadPublicKeyFile(k.publicPath, k.xy, error)) << error;
        k.text = PublicKeyText(k.xy);
        return k;
    }

    // Writes the bytes to a file in the scratch folder and returns its path.
    std::string File(const std::string& name, const std::string& bytes) {
        WriteBytes(dir / name, bytes);
        return dir / name;
    }

    // Signs a file with the builder's private key file; the result is the raw signature that the
    // verifier reads.
    std::string Sign(const std::string& path, const KeyPair& key) {
        std::string signature, error;
        EXPECT_TRUE(pack::SignFile(path, key.privatePath, signature, error)) << error;
        return signature;
    }
};

// ---- Key texts ---------------------------------------------------------------

TEST(PublicKeyText, RoundTripsAndRefusesAnythingButTheExactForm) {
    // 64 bytes become exactly 128 lower-case digits; reading accepts either case.
    const std::string xy = RandomBytes(64, 1);
    const std::string text = PublicKeyText(xy);
    ASSERT_EQ(text.size(), 128u);
    EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(PublicKeyFromText(text), xy);
    std::string upper = text;
    for (char& c : upper) c = char(std::toupper(uint8_t(c)));
    EXPECT_EQ(PublicKeyFromText(upper), xy);

    // Each item breaks one rule: a wrong length, a leading blank, a non-hex digit, a separator, an
    // "0x" prefix or a NUL. All must read as empty.
    const std::vector<std::string> bad = {
        "", text.substr(1), text + "0", " " + text.substr(1), text.substr(0, 127) + "g",
        text.substr(0, 64) + "|" + text.substr(65), "0x" + text.substr(2), text.substr(0, 127) + std::string(1, '\0'),
    };
    for (const std::string& t : bad) EXPECT_EQ(PublicKeyFromText(t), "") << t;
    // A 63-byte point has no text form.
    EXPECT_EQ(PublicKeyText(xy.substr(1)), "");
}

// A key field holds one key text or several separated by commas; any
// flaw in any item refuses the whole field.
TEST(KeyField, ReadsOneToFourKeysAndRefusesEveryMalformedList) {
    // Five distinct keys, one more than a field may hold.
    const std::string a = PublicKeyText(RandomBytes(64, 11)), b = PublicKeyText(RandomBytes(64, 12));
    const std::string c = PublicKeyText(RandomBytes(64, 13)), d = PublicKeyText(RandomBytes(64, 14));
    const std::string e = PublicKeyText(RandomBytes(64, 15));
    std::string upperB = b;
    for (char& ch : upperB) ch = char(std::toupper(uint8_t(ch)));
    struct Case {
        const char* what;
        std::string field;
        std::vector<std::string> keys;  // texts; none: refused
    };
    const std::vector<Case> cases = {
        {"one key, read as ever", a, {a}},
        {"two keys", a + "," + b, {a, b}},
        {"order kept", b + "," + a, {b, a}},
        {"four keys, the most", a + "," + b + "," + c + "," + d, {a, b, c, d}},
        {"either case", a + "," + upperB, {a, b}},
        {"the same key twice", a + "," + a, {a, a}},
        {"empty", "", {}},
        {"a comma alone", ",", {}},
        {"an empty last item", a + ",", {}},
        {"an empty first item", "," + a, {}},
        {"an empty middle item", a + ",," + b, {}},
        {"five keys", a + "," + b + "," + c + "," + d + "," + e, {}},
        {"a short item", a + "," + b.substr(1), {}},
        {"a long item", a + "," + b + "0", {}},
        {"two keys without a comma", a + b, {}},
        {"a non-hex digit", a + "," + b.substr(0, 127) + "g", {}},
        {"a blank after the comma", a + ", " + b.substr(1), {}},
        {"a blank before the comma", a.substr(1) + " ," + b, {}},
        {"another separator", a + ";" + b, {}},
        {"the settings separator", a + "|" + b, {}},
        {"a code 0 inside", a + std::string(1, '\0') + b, {}},
        {"a line break at the end", a + "," + b + "\r\n", {}},
        {"very long", std::string(1 << 16, ','), {}},
    };
    // Expected values are the raw bytes of each text, so upper- and lower-case items compare
    // equal.
    for (const Case& t : cases) {
        std::vector<std::string> expected;
        for (const std::string& text : t.keys) expected.push_back(PublicKeyFromText(text));
        EXPECT_EQ(PublicKeysFromField(t.field), expected) << t.what;
    }
    // Writing a field gives lower-case texts joined by commas, whatever case the keys were read
    // from.
    EXPECT_EQ(PublicKeyField({PublicKeyFromText(a), PublicKeyFromText(upperB)}), a + "," + b);
    EXPECT_EQ(PublicKeyField({PublicKeyFromText(a)}), a);
    // One malformed key empties the whole field.
    EXPECT_EQ(PublicKeyField({PublicKeyFromText(a), "short"}), "");
}

// ---- SHA-256 -----------------------------------------------------------------

TEST(Sha256, KnownDigestsInOneOrManyPieces) {
    // FIPS 180-2 examples.
    EXPECT_EQ(Hex(Sha256Of("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Digest of empty input.
    EXPECT_EQ(Hex(Sha256Of("")),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    const std::string million(1000000, 'a');
    Sha256 pieces;
    // Feeds a million 'a's in 777-byte pieces, so pieces straddle internal block boundaries.
    // std::min shortens the last piece to what is left.
    for (size_t i = 0; i < million.size(); i += 777) pieces.Update(million.data() + i, std::min<size_t>(777, million.size() - i));
    std::string digest;
    ASSERT_TRUE(pieces.Finish(digest));
    EXPECT_EQ(Hex(digest),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    // After Finish the digest refuses more data and a second Finish, and that Finish leaves the
    // output empty.
    EXPECT_FALSE(pieces.Update("x", 1)) << "a finished digest takes no more data";
    EXPECT_FALSE(pieces.Finish(digest));
    EXPECT_EQ(digest, "");
}

// ---- Signing and verifying ---------------------------------------------------

std::string FromHex(const std::string& hex) {
    std::string out;
    // Turns each pair of digits into one byte; used only with the even-length vectors below.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(char(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// A fixed key and its known signatures of two messages: each verifies its own message and fails on
// the other.
TEST(SignatureVectors, PublishedSignaturesVerify) {
    // RFC 6979, A.2.5: the P-256 key and its SHA-256 signatures of "sample" and "test".
    const std::string key =
        "60fed4ba255a9d31c961eb74c6356d68c049b8923b61fa6ce669622e60f29fb6"
        "7903fe1008b8bc99a41ae9e95628bc64f2f1b20c2d7e9f5177a3c294d4462299";
    // 128 digits become the 64-byte r || s the verifier reads.
    const std::string sample = FromHex(
        "EFD48B2AACB6A8FD1140DD9CD45E81D69D2C877B56AAF991C34D0EA84EAF3716"
        "F7CB1C942D657C41D436C7A1B6E29F65F3E900DBB9AFF4064DC4AB2F843ACDA8");
    const std::string test = FromHex(
        "F1ABB023518351CD71D881567B1EA663ED3EFCF6C5132B354F28D3B0B7D38367"
        "019F4113742A2B14BD25926B49C649155F267E60D3814B4C0CC84250E46F0083");
    EXPECT_TRUE(VerifyDetachedSignature("sample", sample, key));
    EXPECT_TRUE(VerifyDetachedSignature("test", test, key));
    EXPECT_FALSE(VerifyDetachedSignature("sample", test, key));
    EXPECT_FALSE(VerifyDetachedSignature("test", sample, key));
}

TEST_F(SignatureTest, BuilderSignatureVerifiesAndEveryFlippedBitFails) {
    const KeyPair key = NewKey("release.key");
    const std::string message = RandomBytes(300, 2);
    const std::string path = File("setup.exe", message);
    const std::string signature = Sign(path, key);
    // kSignatureBytes is the raw r || s length.
    ASSERT_EQ(signature.size(), kSignatureBytes);
    EXPECT_TRUE(VerifyDetachedSignature(message, signature, key.text));

    // Flips each of the 512 signature bits in turn; every single flip must be refused.
    for (size_t bit = 0; bit < signature.size() * 8; ++bit) {
        std::string flipped = signature;
        flipped[bit / 8] = char(flipped[bit / 8] ^ (1 << (bit % 8)));
        EXPECT_FALSE(VerifyDetachedSignature(message, flipped, key.text)) << "signature bit " << bit;
    }
    // Flips every third of the 2400 message bits, about 800 changed messages.
    for (size_t bit = 0; bit < message.size() * 8; bit += 3) {
        std::string flipped = message;
        flipped[bit / 8] = char(flipped[bit / 8] ^ (1 << (bit % 8)));
        EXPECT_FALSE(VerifyDetachedSignature(flipped, signature, key.text)) << "message bit " << bit;
    }
    // One byte more or less is another message too.
    EXPECT_FALSE(VerifyDetachedSignature(message + '\0', signature, key.text));
    // Dropping the last byte is refused as well.
    EXPECT_FALSE(VerifyDetachedSignature(message.substr(0, message.size() - 1), signature, key.text));
}

TEST_F(SignatureTest, AnotherKeysSignatureOrKeyFails) {
    const KeyPair mine = NewKey("mine.key");
    const KeyPair other = NewKey("other.key");
    // The two generated keys must differ, or the refusals below would prove nothing.
    ASSERT_NE(mine.xy, other.xy);
    const std::string message = "the update setup";
    const std::string path = File("update.exe", message);
    EXPECT_TRUE(VerifyDetachedSignature(message, Sign(path, mine), mine.text));
    EXPECT_FALSE(VerifyDetachedSignature(message, Sign(path, other), mine.text));
    EXPECT_FALSE(VerifyDetachedSignature(message, Sign(path, mine), other.text));
}

TEST_F(SignatureTest, SignaturesAreRandomisedAndBothVerify) {
    const KeyPair key = NewKey("k");
    const std::string path = File("f", "same bytes");
    const std::string a = Sign(path, key);
    const std::string b = Sign(path, key);
    // Signing draws fresh randomness, so two signatures of the same file differ, yet both verify.
    EXPECT_NE(a, b);
    EXPECT_TRUE(VerifyDetachedSignature("same bytes", a, key.text));
    EXPECT_TRUE(VerifyDetachedSignature("same bytes", b, key.text));
}

TEST_F(SignatureTest, MalformedSignaturesAndKeysNeverPass) {
    const KeyPair key = NewKey("k");
    const std::string message = "m";
    const std::string good = Sign(File("m", message), key);
    ASSERT_TRUE(VerifyDetachedSignature(message, good, key.text));
    // Splits the signature into its 32-byte halves r and s so each can be replaced.
    const std::string r = good.substr(0, 32), s = good.substr(32);
    const std::string zero(32, '\0');
    // Each variant breaks one rule: a length other than 64, a component equal to 0 or n, all ones,
    // the DER form, or the halves in the wrong order.
    const std::vector<std::pair<const char*, std::string>> badSignatures = {
        {"empty", ""},
        {"63 bytes", good.substr(1)},
        {"65 bytes", good + '\0'},
        {"r = 0", zero + s},
        {"s = 0", r + zero},
        {"all zero", std::string(64, '\0')},
        {"r = n", kOrder + s},
        {"s = n", r + kOrder},
        {"all ones", std::string(64, '\xFF')},
        {"DER form", pack::SignatureToDer(good)},
        {"s and r swapped", s + r},
    };
    for (const auto& [what, sig] : badSignatures) EXPECT_FALSE(VerifyDetachedSignature(message, sig, key.text)) << what;

    std::string offCurve = key.xy;
    // Flips Y's lowest bit with X unchanged, giving a point off the curve.
    offCurve[63] = char(offCurve[63] ^ 1);
    const std::vector<std::pair<const char*, std::string>> badKeys = {
        {"empty", ""},
        {"point off the curve", PublicKeyText(offCurve)},
        {"zero point", PublicKeyText(std::string(64, '\0'))},
        {"X only", key.text.substr(0, 64)},
        {"a space for the first digit", " " + key.text.substr(1)},
    };
    for (const auto& [what, text] : badKeys) EXPECT_FALSE(VerifyDetachedSignature(message, good, text)) << what;
    // VerifyDigestSignature takes a 32-byte digest; a 31-byte one is refused even with a good
    // signature and key.
    EXPECT_FALSE(VerifyDigestSignature(Sha256Of(message).substr(1), good, key.xy)) << "short digest";
}

// A signature by any key of the field verifies; a field that is no key
// list lets nothing pass, not even the signature of a key in it.
TEST_F(SignatureTest, AnyKeyOfTheFieldVerifiesAndAMalformedFieldNothing) {
    // Keys a and b sign; c never does, so a field naming only c verifies nothing.
    const KeyPair a = NewKey("a"), b = NewKey("b"), c = NewKey("c");
    const std::string message = "release 2";
    const std::string path = File("release", message);
    const std::string byA = Sign(path, a), byB = Sign(path, b);
    struct Case {
        const char* what;
        std::string field;
        bool aVerifies, bVerifies;
    };
    const std::vector<Case> cases = {
        {"old key only", a.text, true, false},
        {"old and new", a.text + "," + b.text, true, true},
        {"new and old", b.text + "," + a.text, true, true},
        {"new key only", b.text, false, true},
        {"neither", c.text, false, false},
        {"three keys", c.text + "," + b.text + "," + a.text, true, true},
        {"an empty item", a.text + ",," + b.text, false, false},
        {"a bad item after", a.text + "," + b.text.substr(1), false, false},
        {"five keys", a.text + "," + b.text + "," + c.text + "," + c.text + "," + c.text, false, false},
    };
    // Each field is tried on the verifier over bytes, over a byte source and over a file with its
    // .sig file.
    for (const Case& t : cases) {
        EXPECT_EQ(VerifyDetachedSignature(message, byA, t.field), t.aVerifies) << t.what;
        EXPECT_EQ(VerifyDetachedSignature(message, byB, t.field), t.bVerifies) << t.what;
        EXPECT_EQ(VerifySourceSignature(MemorySource(message), byA, t.field), t.aVerifies) << t.what;
        // The .sig file is rewritten on each pass with b's signature, so the file check follows
        // bVerifies.
        WriteBytes(path + ".sig", byB);
        EXPECT_EQ(VerifyFileSignature(path, path + ".sig", t.field), t.bVerifies) << t.what;
    }
    // A field holding both signers still refuses a changed message.
    EXPECT_FALSE(VerifyDetachedSignature(message + ".", byA, a.text + "," + b.text)) << "another message";
}

TEST_F(SignatureTest, FileChecksReadTheWholeFileAndTheSigFile) {
    const KeyPair key = NewKey("k");
    // Larger than one read piece, not a multiple of it.
    const std::string bytes = RandomBytes(600 * 1024 + 17, 3);
    const std::string path = File("big.exe", bytes);
    // The signature file's name is the data file's name plus ".sig".
    const std::string sigPath = SignaturePathFor(path);
    EXPECT_EQ(sigPath, path + ".sig");
    const std::string signature = Sign(path, key);
    WriteBytes(sigPath, signature);
    EXPECT_TRUE(VerifyFileSignature(path, sigPath, key.text));
    EXPECT_TRUE(VerifySourceSignature(MemorySource(bytes), signature, key.text));
    std::string digest;
    // DigestOf over a source must equal the one-shot digest of the same bytes.
    ASSERT_TRUE(DigestOf(MemorySource(bytes), digest));
    EXPECT_EQ(digest, Sha256Of(bytes));

    // A missing file on either side, or an empty key field, refuses.
    EXPECT_FALSE(VerifyFileSignature(path, sigPath + ".missing", key.text));
    EXPECT_FALSE(VerifyFileSignature(path + ".missing", sigPath, key.text));
    EXPECT_FALSE(VerifyFileSignature(path, sigPath, ""));
    WriteBytes(sigPath, signature + "\n");
    EXPECT_FALSE(VerifyFileSignature(path, sigPath, key.text)) << "a .sig of 65 bytes";
    WriteBytes(sigPath, pack::SignatureToDer(signature));
    EXPECT_FALSE(VerifyFileSignature(path, sigPath, key.text)) << "the DER form is not what the agent reads";
    // Puts the good .sig back, so only the changed data byte causes the last refusal.
    WriteBytes(sigPath, signature);
    std::string changed = bytes;
    // Flips the top bit of the last byte, which lies in the final, partial piece, so the check
    // shows that piece reaches the digest.
    changed[changed.size() - 1] = char(changed.back() ^ 0x80);
    WriteBytes(path, changed);
    EXPECT_FALSE(VerifyFileSignature(path, sigPath, key.text)) << "last byte changed";
}

// ---- The openssl command line ------------------------------------------------

TEST_F(SignatureTest, OpensslCommandLineAndBuilderAcceptEachOthersWork) {
    std::string out;
    const std::string message = RandomBytes(5000, 4);
    const std::string path = File("setup.exe", message);

    // Builder key and signature, checked by openssl (DER form).
    const KeyPair key = NewKey("release.key");
    // openssl dgst reads signatures in DER, so the raw signature is converted first.
    const std::string derPath = pack::DerSignaturePathFor(path);
    WriteBytes(derPath, pack::SignatureToDer(Sign(path, key)));
    // openssl prints "Verified OK" on success; both the exit status and the text are checked.
    EXPECT_TRUE(RunShell("openssl dgst -sha256 -verify " + key.publicPath + " -signature " + derPath + " " + path,
                    dir / "o1.log", out))
        << out;
    EXPECT_NE(out.find("Verified OK"), std::string::npos) << out;
    // The same with a bit of the file flipped: openssl refuses it too.
    const std::string other = File("other.exe", message.substr(0, 4999) + char(message[4999] ^ 1));
    EXPECT_FALSE(RunShell("openssl dgst -sha256 -verify " + key.publicPath + " -signature " + derPath + " " + other,
                     dir / "o2.log", out));

    // openssl keys (both private forms) and signatures, checked by ours.
    ASSERT_TRUE(RunShell("openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out " + (dir / "pkcs8.pem"),
                    dir / "o3.log", out))
        << out;
    // ecparam writes a SEC 1 key, while genpkey above wrote PKCS #8, so both private formats reach
    // the builder.
    ASSERT_TRUE(RunShell("openssl ecparam -name prime256v1 -genkey -out " + (dir / "sec1.pem"), dir / "o4.log", out)) << out;
    for (const char* name : {"pkcs8.pem", "sec1.pem"}) {
        SCOPED_TRACE(name);
        const std::string priv = dir / name;
        const std::string pub = priv + ".pub";
        // openssl derives the public key file from each private one.
        ASSERT_TRUE(RunShell("openssl pkey -in " + priv + " -pubout -out " + pub, dir / "o5.log", out)) << out;
        std::string xy, error;
        ASSERT_TRUE(pack::ReadPublicKeyFile(pub, xy, error)) << error;
        // openssl signs in DER; SignatureFromDer turns it into the raw form the verifier takes.
        ASSERT_TRUE(RunShell("openssl dgst -sha256 -sign " + priv + " -out " + (dir / "o.der") + " " + path,
                        dir / "o6.log", out))
            << out;
        std::string raw;
        ASSERT_TRUE(pack::SignatureFromDer(ReadBytes(dir / "o.der"), raw));
        EXPECT_TRUE(VerifyDetachedSignature(message, raw, PublicKeyText(xy)));
        // openssl's signature must not verify under the builder's own key.
        EXPECT_FALSE(VerifyDetachedSignature(message, raw, key.text));
        // The builder signs with openssl's key files as well.
        std::string signature;
        // SignFile accepts openssl's key files too.
        ASSERT_TRUE(pack::SignFile(path, priv, signature, error)) << error;
        EXPECT_TRUE(VerifyDetachedSignature(message, signature, PublicKeyText(xy)));
    }
}

// ---- The portable encodings (the Windows builder's) against libcrypto ------

TEST_F(SignatureTest, PortableKeyFilesMatchLibcrypto) {
    const KeyPair key = NewKey("release.key");
    // The public PEM libcrypto wrote, read by the portable code.
    std::string der, xy, error;
    // Strips the armour of the block labelled PUBLIC KEY, leaving its DER body.
    ASSERT_TRUE(pack::PemDecode(ReadBytes(key.publicPath), "PUBLIC KEY", der));
    ASSERT_TRUE(pack::PublicKeyFromInfo(der, xy, error)) << error;
    EXPECT_EQ(xy, key.xy);
    // Re-encoding the point must reproduce libcrypto's file byte for byte.
    EXPECT_EQ(pack::PemEncode("PUBLIC KEY", pack::PublicKeyInfoDer(xy)), ReadBytes(key.publicPath))
        << "the portable writer gives libcrypto's bytes";

    // The private PEM libcrypto wrote, read by the portable code.
    std::string d, xy2;
    ASSERT_TRUE(pack::PemDecode(ReadBytes(key.privatePath), "PRIVATE KEY", der));
    // true with the PRIVATE KEY block here, false with the EC PRIVATE KEY block below.
    ASSERT_TRUE(pack::PrivateKeyFromDer(der, true, d, xy2, error)) << error;
    EXPECT_EQ(xy2, key.xy);
    // d is the 32-byte private scalar.
    EXPECT_EQ(d.size(), 32u);
    // Written again by the portable code, libcrypto signs with it.
    const std::string rewritten = dir / "rewritten.pem";
    WriteBytes(rewritten, pack::PemEncode("PRIVATE KEY", pack::PrivateKeyInfoDer(d, xy2)));
    // The portable writer gives the same bytes libcrypto wrote.
    EXPECT_EQ(ReadBytes(rewritten), ReadBytes(key.privatePath));
    const std::string message = "signed with the rewritten key";
    std::string signature, signerXy;
    // SignDigest reads the key file and also returns the signer's point, which must match.
    ASSERT_TRUE(pack::SignDigest(rewritten, Sha256Of(message), signature, signerXy, error)) << error;
    EXPECT_EQ(signerXy, key.xy);
    EXPECT_TRUE(VerifyDetachedSignature(message, signature, key.text));

    // A SEC 1 key with parameters, after an "EC PARAMETERS" block.
    std::string out;
    ASSERT_TRUE(RunShell("openssl ecparam -name prime256v1 -genkey -out " + (dir / "sec1.pem"), dir / "o.log", out)) << out;
    const std::string sec1 = ReadBytes(dir / "sec1.pem");
    // ecparam -genkey writes an EC PARAMETERS block before the key, so the decoder must find its
    // block by label.
    ASSERT_NE(sec1.find("EC PARAMETERS"), std::string::npos);
    ASSERT_TRUE(pack::PemDecode(sec1, "EC PRIVATE KEY", der));
    ASSERT_TRUE(pack::PrivateKeyFromDer(der, false, d, xy, error)) << error;
    std::string libXy;
    ASSERT_TRUE(pack::SignDigest(dir / "sec1.pem", Sha256Of("x"), signature, libXy, error)) << error;
    // The portable reader and libcrypto derive the same public point from this key.
    EXPECT_EQ(xy, libXy);
    EXPECT_FALSE(pack::PemDecode(sec1, "PRIVATE KEY", der)) << "\"EC PRIVATE KEY\" is not \"PRIVATE KEY\"";
}

TEST_F(SignatureTest, PortableKeyReadersRefuseOtherKeys) {
    std::string out, der, xy, d, error;
    // Makes a P-384 key, an RSA key and a P-256 key whose public file uses the compressed point
    // form, each with its public file. && stops the chain at the first failure.
    ASSERT_TRUE(RunShell("openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-384 -out " + (dir / "p384.pem") +
                        " && openssl pkey -in " + (dir / "p384.pem") + " -pubout -out " + (dir / "p384.pub") +
                        " && openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -out " + (dir / "rsa.pem") +
                        " && openssl pkey -in " + (dir / "rsa.pem") + " -pubout -out " + (dir / "rsa.pub") +
                        " && openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out " + (dir / "c.pem") +
                        " && openssl pkey -in " + (dir / "c.pem") + " -pubout -ec_conv_form compressed -out " +
                        (dir / "c.pub"),
                    dir / "o.log", out))
        << out;
    // None of these holds an uncompressed P-256 point, so each is refused with an error message.
    for (const char* name : {"p384.pub", "rsa.pub", "c.pub"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(pack::PemDecode(ReadBytes(dir / name), "PUBLIC KEY", der));
        EXPECT_FALSE(pack::PublicKeyFromInfo(der, xy, error));
        EXPECT_FALSE(error.empty());
    }
    // c.pem is not here: it is a usable P-256 private key.
    for (const char* name : {"p384.pem", "rsa.pem"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(pack::PemDecode(ReadBytes(dir / name), "PRIVATE KEY", der));
        EXPECT_FALSE(pack::PrivateKeyFromDer(der, true, d, xy, error));
        std::string signature;
        EXPECT_FALSE(pack::SignDigest(dir / name, Sha256Of("x"), signature, xy, error)) << "libcrypto side";
    }
    EXPECT_FALSE(pack::ReadPublicKeyFile(dir / "p384.pub", xy, error)) << "libcrypto side";
    // A P-256 point off the curve: libcrypto refuses the file.
    std::string offCurve = RandomBytes(64, 11);
    // PublicKeyInfoDer wraps the 64 bytes without complaint; the refusal comes from
    // ReadPublicKeyFile.
    WriteBytes(dir / "off.pub", pack::PemEncode("PUBLIC KEY", pack::PublicKeyInfoDer(offCurve)));
    EXPECT_FALSE(pack::ReadPublicKeyFile(dir / "off.pub", xy, error));
    // Damaged structures: every truncation of a good public key is refused.
    const std::string good = pack::PublicKeyInfoDer(RandomBytes(64, 5));
    // Every prefix, from empty to one byte short, is refused.
    for (size_t n = 0; n < good.size(); ++n) EXPECT_FALSE(pack::PublicKeyFromInfo(good.substr(0, n), xy, error)) << n;
    // A byte past the end of the structure is refused as well.
    EXPECT_FALSE(pack::PublicKeyFromInfo(good + '\0', xy, error)) << "trailing byte";
    // '*' is not a base64 character.
    EXPECT_FALSE(pack::PemDecode("-----BEGIN PUBLIC KEY-----\nMFkw*EwYH\n-----END PUBLIC KEY-----\n", "PUBLIC KEY", der));
    // Three base64 characters do not make a whole group of four.
    EXPECT_FALSE(pack::PemDecode("-----BEGIN PUBLIC KEY-----\nMFk\n-----END PUBLIC KEY-----\n", "PUBLIC KEY", der));
    EXPECT_FALSE(pack::PemDecode("-----BEGIN PUBLIC KEY-----\nMFkw\n", "PUBLIC KEY", der)) << "no end line";
}

// r || s with the DER encoding libcrypto gives the same numbers.
std::string LibcryptoDer(const std::string& raw) {
    // Builds the DER form of r and s with libcrypto for comparison with the portable converter.
    // ECDSA_SIG_set0 takes ownership of r and s, so freeing sig frees them too.
    ECDSA_SIG* sig = ECDSA_SIG_new();
    BIGNUM* r = BN_bin2bn(reinterpret_cast<const unsigned char*>(raw.data()), 32, nullptr);
    BIGNUM* s = BN_bin2bn(reinterpret_cast<const unsigned char*>(raw.data()) + 32, 32, nullptr);
    ECDSA_SIG_set0(sig, r, s);
    unsigned char* der = nullptr;
    // Given a null pointer, i2d_ECDSA_SIG allocates the output, which OPENSSL_free releases.
    const int n = i2d_ECDSA_SIG(sig, &der);
    std::string out(reinterpret_cast<const char*>(der), size_t(n));
    OPENSSL_free(der);
    ECDSA_SIG_free(sig);
    return out;
}

TEST(SignatureDer, ConversionMatchesLibcryptoBothWays) {
    std::vector<std::string> raws;
    // r = 1, which DER encodes as one byte with the leading zeros dropped.
    const std::string lowR = std::string(31, '\0') + "\x01";
    raws.push_back(lowR + lowR);                                             // one-byte integers
    raws.push_back(std::string(32, '\x80') + std::string(32, '\x7F'));       // high bit set: a zero in front
    raws.push_back(std::string(3, '\0') + RandomBytes(29, 6) + RandomBytes(32, 7));  // short r
    raws.push_back(std::string(32, '\0') + RandomBytes(32, 8));             // r = 0 still encodes
    for (uint32_t seed = 10; seed < 200; ++seed) raws.push_back(RandomBytes(64, seed));
    for (const std::string& raw : raws) {
        const std::string der = pack::SignatureToDer(raw);
        EXPECT_EQ(der, LibcryptoDer(raw));
        std::string back;
        ASSERT_TRUE(pack::SignatureFromDer(der, back));
        EXPECT_EQ(back, raw);
    }
    // 63 bytes are no r || s pair, so the converter gives an empty result.
    EXPECT_EQ(pack::SignatureToDer(std::string(63, 'x')), "");
}

TEST(SignatureDer, RefusesWhatIsNotTwoSmallNonNegativeIntegers) {
    const std::string good = pack::SignatureToDer(RandomBytes(64, 9));
    std::string raw;
    ASSERT_TRUE(pack::SignatureFromDer(good, raw));
    // Every truncation of a good encoding is refused.
    for (size_t n = 0; n < good.size(); ++n) EXPECT_FALSE(pack::SignatureFromDer(good.substr(0, n), raw)) << n;
    // A DER INTEGER: tag 2, length 1, value 5, used to build the malformed sequences.
    const std::string i1("\x02\x01\x05", 3);
    const std::vector<std::pair<const char*, std::string>> bad = {
        {"trailing byte", good + '\0'},
        {"three integers", std::string("\x30\x09", 2) + i1 + i1 + i1},
        {"one integer", std::string("\x30\x03", 2) + i1},
        {"negative r", std::string("\x30\x06\x02\x01\x80", 5) + i1},
        {"33 significant bytes", std::string("\x30\x27\x02\x22\x00\x01", 6) + std::string(32, '\x11') + i1},
        {"octet string for r", std::string("\x30\x06\x04\x01\x05", 5) + i1},
        {"indefinite length", std::string("\x30\x80", 2) + i1 + i1 + std::string(2, '\0')},
        {"length beyond the end", std::string("\x30\x7F", 2) + i1 + i1},
        {"empty integer", std::string("\x30\x05\x02\x00", 4) + i1},
    };
    // Each entry breaks one rule of the accepted form: a sequence of exactly two non-negative
    // integers of at most 32 significant bytes, with definite lengths that end exactly at the
    // input's end.
    for (const auto& [what, der] : bad) EXPECT_FALSE(pack::SignatureFromDer(der, raw)) << what;
}

}  // namespace
}  // namespace kv
