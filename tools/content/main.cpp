// The content tool of a game team's build pipeline.
//
//   corvane_content build --out DIR --platform NAME --procedure FILE
//                         [--metadata NAME=FILE]... [--pack N=FOLDER]...
//                         [--key-file FILE] [--sign-seed FILE] [--content-version N]
//   corvane_content inspect DIR --platform NAME [--key-file FILE] [--public-key HEX]
//   corvane_content keygen SEEDFILE [PUBFILE]  (writes a new signing seed, prints its public key)
//   corvane_content pubkey SEEDFILE       (prints the public key of a seed)
//
// The code-file key is read from --key-file or the CORVANE_CODE_KEY
// environment variable, never from the command line, and is never printed.
#include <openssl/rand.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/package/path_guard.h"
#include "tools/content/content_builder.h"

using namespace Corvane::Content;
namespace Crypto = Corvane::Runtime::Crypto;

namespace {

// Returns 2 so that callers can pass it on as the exit code. Failures and inspection problems use
// 1 instead.
int Usage() {
    std::fprintf(stderr,
                 "usage:\n"
                 "  corvane_content build --out DIR --platform NAME --procedure FILE [--metadata NAME=FILE]...\n"
                 "                        [--pack N=FOLDER]... [--key-file FILE] [--sign-seed FILE]\n"
                 "                        [--content-version N]\n"
                 "  corvane_content inspect DIR --platform NAME [--key-file FILE] [--public-key HEX]\n"
                 "  corvane_content keygen SEEDFILE [PUBFILE]\n"
                 "  corvane_content pubkey SEEDFILE\n");
    return 2;
}

// A key file takes precedence over the environment variable. With neither, the result is an empty
// string, which Inspect treats as no key and BuildContent refuses once there are metadata images.
std::string ReadKey(const std::string& keyFile) {
    if (!keyFile.empty()) {
        Bytes b = ReadAll(keyFile);
        // Editors often end a file with a newline, which would otherwise become part of the key.
        // Only trailing newlines, carriage returns and spaces go: "abc \r\n" gives "abc", while
        // leading spaces stay.
        std::string k(b.begin(), b.end());
        while (!k.empty() && (k.back() == '\n' || k.back() == '\r' || k.back() == ' ')) k.pop_back();
        return k;
    }
    const char* env = std::getenv("CORVANE_CODE_KEY");
    return env ? env : "";
}

// Splits at the first "=", so the value may contain more of them: "A=b=c" gives "A" and "b=c". An
// empty name passes here and is left to later checks.
std::pair<std::string, std::string> SplitPair(std::string_view arg) {
    auto eq = arg.find('=');
    if (eq == std::string_view::npos) throw ContentError("expected NAME=VALUE, got " + std::string(arg));
    return {std::string(arg.substr(0, eq)), std::string(arg.substr(eq + 1))};
}

int Build(int argc, char** argv) {
    ContentPlan plan;
    std::string keyFile, seedFile;
    // Options start at index 2, after the program name and the command.
    for (int i = 2; i < argc; ++i) {
        std::string_view a = argv[i];
        // Advances the loop's own index, so the value is consumed and not read as the next option.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) throw ContentError(std::string(a) + " needs a value");
            return argv[++i];
        };
        if (a == "--out") plan.outDir = next();
        else if (a == "--platform") plan.platform = next();
        else if (a == "--procedure") plan.procedureModule = next();
        else if (a == "--metadata") plan.metadata.push_back(SplitPair(next()));
        else if (a == "--pack") {
            auto [n, folder] = SplitPair(next());
            // A value that does not start with a number makes stoi throw, which main reports. The
            // range of the index is checked later, in BuildContent.
            plan.packs.emplace_back(std::stoi(n), folder);
        } else if (a == "--key-file") keyFile = next();
        else if (a == "--sign-seed") seedFile = next();
        else if (a == "--content-version") plan.contentVersion = std::stoull(next());
        else throw ContentError("unknown option " + std::string(a));
    }
    // Missing required options lead to the usage text, whereas an unknown option or a missing
    // value throws and exits with 1.
    if (plan.outDir.empty() || plan.platform.empty() || plan.procedureModule.empty()) return Usage();
    plan.codeKey = ReadKey(keyFile);
    if (!seedFile.empty()) plan.signingSeed = ReadAll(seedFile);
    auto written = BuildContent(plan);
    for (auto& w : written) std::printf("wrote %s\n", Corvane::Platform::PathGuard::Escaped(w).c_str());
    return 0;
}

int Inspect(int argc, char** argv) {
    if (argc < 3) return Usage();
    InspectOptions o;
    o.dir = argv[2];
    std::string keyFile;
    for (int i = 3; i < argc; ++i) {
        std::string_view a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) throw ContentError(std::string(a) + " needs a value");
            return argv[++i];
        };
        if (a == "--platform") o.platform = next();
        else if (a == "--key-file") keyFile = next();
        else if (a == "--public-key") o.publicKey = Crypto::FromHex(next());
        else throw ContentError("unknown option " + std::string(a));
    }
    if (o.platform.empty()) return Usage();
    std::string key = ReadKey(keyFile);
    // The key stays unset when empty, so inspection lists image sizes instead of reporting failed
    // decryptions.
    if (!key.empty()) o.codeKey = key;
    // Lines are printed as they arrive, by length and not as C strings, so output does not depend
    // on a terminating NUL.
    InspectReport r = InspectContent(o, [](const std::string& l) {
        std::fwrite(l.data(), 1, l.size(), stdout);
        std::fputc('\n', stdout);
    });
    std::printf("inspect: %d problem%s\n", r.problems, r.problems == 1 ? "" : "s");
    // A nonzero exit code lets a build script stop on any problem without parsing the listing.
    return r.problems == 0 ? 0 : 1;
}

// Serves two commands: with create set it makes and stores a new seed, otherwise it reads an
// existing one. Both then derive and print the public key as hex.
int Keygen(int argc, char** argv, bool create) {
    // A fourth argument is accepted only when creating, so the public key file below is written by
    // keygen alone.
    if (argc != 3 && !(create && argc == 4)) return Usage();
    // The same length that BuildContent requires of a signing seed.
    Bytes seed(32);
    if (create) {
        // RAND_bytes returns 1 only on success. Any other result stops before a seed is written.
        if (RAND_bytes(seed.data(), static_cast<int>(seed.size())) != 1) throw ContentError("no random bytes");
        WriteAll(argv[2], seed);
    } else {
        seed = ReadAll(argv[2]);
    }
    std::string pub = Crypto::ToHex(Crypto::Ed25519PublicKey(seed));
    if (argc == 4) WriteAll(argv[3], Bytes(pub.begin(), pub.end()));
    std::printf("%s\n", pub.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    std::string_view cmd = argv[1];
    // The commands report failure by throwing, and this is the one place where exceptions become a
    // message and exit code 1.
    try {
        if (cmd == "build") return Build(argc, argv);
        if (cmd == "inspect") return Inspect(argc, argv);
        if (cmd == "keygen") return Keygen(argc, argv, true);
        if (cmd == "pubkey") return Keygen(argc, argv, false);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "corvane_content: %s\n", e.what());
        return 1;
    }
    return Usage();
}
