// corvane_sdk_probe: runs facade calls, read as JSON lines from standard
// input, against a JVM with the given class path, and writes each result as
// a JSON line (README.md).
//   corvane_sdk_probe --class-path JARS [--java-option OPT]... [--wait-ms N]
#include <iostream>
#include <string>

#include "platform/base/errors.h"
#include "platform/java/jni/java_jni_bridge.h"
#include "sdk/drav_sdk.h"
#include "tools/sdk_probe/sdk_probe.h"

namespace {
int Usage() {
    std::cerr << "usage: corvane_sdk_probe --class-path JARS [--java-option OPT]... [--wait-ms N]\n";
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    Corvane::Platform::JvmOptions options;
    long waitMs = 10000;
    bool classPathGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return Usage();
        const std::string value = argv[++i];
        if (a == "--class-path") {
            classPathGiven = true;
            for (std::size_t start = 0, end; start <= value.size(); start = end + 1) {
                end = std::min(value.find(':', start), value.size());
                if (end > start) options.classPath.push_back(value.substr(start, end - start));
            }
        } else if (a == "--java-option") {
            options.options.push_back(value);
        } else if (a == "--wait-ms") {
            try {
                waitMs = std::stol(value);
            } catch (const std::exception&) {
                return Usage();
            }
        } else {
            return Usage();
        }
    }
    if (!classPathGiven || waitMs < 0) return Usage();
    try {
        Corvane::Platform::JavaBridge::SetCurrent(Corvane::Platform::JniJavaBridge::StartVm(options));
        Drav::DravSDK::DravSDK::Instance();  // the receiver of the answers
    } catch (const Corvane::Platform::Exception& e) {
        std::cerr << "corvane_sdk_probe: " << e.what() << "\n";
        return 1;
    }
    Corvane::Tools::SdkProbe probe([](const std::string& line) { std::cout << line << std::endl; },
                                   std::chrono::milliseconds(waitMs));
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        probe.HandleLine(line);
    }
    return 0;
}
