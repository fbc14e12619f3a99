/*
 * Implements the keygen, sign and verify commands and the signing helpers behind them.
 * RunSigningCommand dispatches on args[0], and each command reads its options through
 * ParseCommandArgs and returns 2 on a usage error. Signing hashes the whole file with DigestOf,
 * signs the digest with the PEM private key, and checks the result against the key's public half.
 * The signature file is then written through TempOutput, replacing any earlier one. Verification
 * reads the raw 64-byte or DER signature beside each file, checks it against the PEM public key,
 * and prints one result line per file, going on after a failure.
 */
#include "kvpack/sign_command.h"

#include <memory>

#include "kvpack/input_file.h"
#include "kvpack/key_der.h"
#include "kvpack/output_file.h"
#include "kvpack/signing.h"
#include "package/file_source.h"
#include "package/signed_file.h"
#include "util/crypto/signature.h"

namespace kv::pack {
namespace {

bool FileDigest(const std::string& path, std::string& digest, std::string& error) {
    // The digest covers every byte the file source yields, i.e. the whole file.
    const std::unique_ptr<ByteSource> src = OpenFileSource(path);
    if (!src) {
        error = "cannot open " + path;
        return false;
    }
    if (!DigestOf(*src, digest)) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

// Replaces `path` with `bytes` through a temporary file.
bool WriteReplacing(const std::string& path, const std::string& bytes, std::string& error) {
    TempOutput out(path);
    // The calls stop at the first failure; the TempOutput destructor then deletes the temporary
    // file and the old signature file stays as it was.
    return out.Open(error) && out.Write(bytes, error) && out.Commit(error);
}

// The options of one command: FILE arguments, --key, --out, --der.
struct CommandArgs {
    std::vector<std::string> files;
    std::string key;
    std::string out;
    bool der = false;
};

// Parses args[1..]; `allowed` lists the valued options the command takes.
bool ParseCommandArgs(const std::vector<std::string>& args, const std::vector<std::string>& allowed, bool takesDer,
                      CommandArgs& parsed, std::string& error) {
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Anything that does not start with "--" counts as a file, including "-h" or a lone "-".
        if (arg.compare(0, 2, "--") != 0) {
            parsed.files.push_back(arg);
            continue;
        }
        const size_t eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        // "--der" counts only as a bare flag; "--der=x" is not in any allowed list and so fails as
        // an unknown option.
        if (name == "--der" && takesDer && eq == std::string::npos) {
            parsed.der = true;
            continue;
        }
        bool known = false;
        for (const std::string& a : allowed) known = known || a == name;
        if (!known) {
            error = "unknown option " + name + " for kvpack " + args[0] + " (see --help)";
            return false;
        }
        // Only "--key" and "--out" are ever allowed, so any name other than "--key" is stored as
        // the out value. The value is taken from "--key=X" or from the next argument, even when
        // that one starts with "--".
        std::string value;
        if (eq != std::string::npos) {
            value = arg.substr(eq + 1);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            error = name + " needs a value";
            return false;
        }
        (name == "--key" ? parsed.key : parsed.out) = value;
    }
    return true;
}

int Keygen(const std::vector<std::string>& args, std::string& out, std::string& err) {
    CommandArgs a;
    std::string error;
    // keygen needs --out and takes no files; a parse error message takes precedence over the usage
    // line.
    if (!ParseCommandArgs(args, {"--out"}, false, a, error) || a.out.empty() || !a.files.empty()) {
        err = error.empty() ? "usage: kvpack keygen --out NAME" : error;
        return 2;
    }
    const std::string publicPath = PublicKeyPathFor(a.out);
    // The private key goes to NAME and the public key to NAME.pub.
    if (!GenerateKeyFiles(a.out, publicPath, error)) {
        err = error;
        return 1;
    }
    out = a.out + "\n" + publicPath + "\n";
    return 0;
}

int Sign(const std::vector<std::string>& args, std::string& out, std::string& err) {
    CommandArgs a;
    std::string error;
    if (!ParseCommandArgs(args, {"--key"}, true, a, error) || a.key.empty() || a.files.empty()) {
        err = error.empty() ? "usage: kvpack sign FILE... --key PRIVATE.pem [--der]" : error;
        return 2;
    }
    // The first failing file stops the command; signature files already written for earlier files
    // remain.
    for (const std::string& file : a.files) {
        std::string signature;
        if (!SignFile(file, a.key, signature, error)) {
            err = error;
            return 1;
        }
        const std::string path = a.der ? DerSignaturePathFor(file) : SignaturePathFor(file);
        // With --der the raw r || s signature is converted before it is written.
        if (!WriteReplacing(path, a.der ? SignatureToDer(signature) : signature, error)) {
            err = error;
            return 1;
        }
        out += path + "\n";
    }
    return 0;
}

int Verify(const std::vector<std::string>& args, std::string& out, std::string& err) {
    CommandArgs a;
    std::string error;
    if (!ParseCommandArgs(args, {"--key"}, true, a, error) || a.key.empty() || a.files.empty()) {
        err = error.empty() ? "usage: kvpack verify FILE... --key PUBLIC.pem [--der]" : error;
        return 2;
    }
    std::string xy;
    // The public key is read once, as X || Y, and used for every file.
    if (!ReadPublicKeyFile(a.key, xy, error)) {
        err = error;
        return 1;
    }
    int status = 0;
    for (const std::string& file : a.files) {
        const std::string sigPath = a.der ? DerSignaturePathFor(file) : SignaturePathFor(file);
        std::string stored, signature;
        std::string why;
        // Each check that fails sets `why` and skips the later ones; the file is then reported as
        // not signed and the loop goes on with status 1.
        if (!ReadWholeFile(sigPath, stored, why)) {
            why = "no signature: " + why;
        } else if (a.der && !SignatureFromDer(stored, signature)) {
            why = sigPath + " is not a DER signature";
        } else if (!a.der && stored.size() != kSignatureBytes) {
            why = sigPath + " is not a 64-byte signature";
        } else if (!a.der) {
            signature = stored;
        }
        // An empty `why` means a signature was read; CheckFileSignature fills `why` when the file
        // does not match.
        if (why.empty() && CheckFileSignature(file, signature, xy, why)) {
            out += file + ": signature good\n";
        } else {
            out += file + ": NOT signed by this key (" + why + ")\n";
            status = 1;
        }
    }
    return status;
}

}  // namespace

std::string PublicKeyPathFor(const std::string& name) { return name + ".pub"; }
std::string DerSignaturePathFor(const std::string& path) { return SignaturePathFor(path) + ".der"; }

bool SignFile(const std::string& path, const std::string& privateKeyPath, std::string& signature, std::string& error) {
    std::string digest, xy;
    if (!FileDigest(path, digest, error) || !SignDigest(privateKeyPath, digest, signature, xy, error)) return false;
    // The self-check means a signature that would not verify with the key's public half is never
    // written out.
    if (!VerifyDigestSignature(digest, signature, xy)) {
        error = "the signature made for " + path + " does not verify with the key's public half";
        return false;
    }
    return true;
}

bool CheckFileSignature(const std::string& path, const std::string& signature, const std::string& xy,
                        std::string& error) {
    std::string digest;
    if (!FileDigest(path, digest, error)) return false;
    if (!VerifyDigestSignature(digest, signature, xy)) {
        error = "the signature does not match the file";
        return false;
    }
    return true;
}

bool PublicKeyTextOfFile(const std::string& pemPath, std::string& text, std::string& error) {
    std::string xy;
    if (!ReadPublicKeyFile(pemPath, xy, error)) return false;
    text = PublicKeyText(xy);
    return true;
}

// Exact, case-sensitive names.
bool IsSigningCommand(const std::string& first) { return first == "keygen" || first == "sign" || first == "verify"; }

int RunSigningCommand(const std::vector<std::string>& args, std::string& out, std::string& err) {
    out.clear();
    err.clear();
    if (args.empty() || !IsSigningCommand(args[0])) {
        err = "no command";
        return 2;
    }
    if (args[0] == "keygen") return Keygen(args, out, err);
    if (args[0] == "sign") return Sign(args, out, err);
    // Only three names pass IsSigningCommand, so anything left here is "verify".
    return Verify(args, out, err);
}

}  // namespace kv::pack
