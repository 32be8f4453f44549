// The code list parser over arbitrary text: it returns names or throws one of
// the parser's errors, nothing else.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "loading/hot_update_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::optional<std::string> text(std::string(reinterpret_cast<const char*>(data), size));
    try {
        auto names = Corvane::Runtime::HotUpdateLoader::ParseCodeList(text);
        (void)names;
    } catch (const nlohmann::json::exception&) {
    } catch (const Corvane::Platform::Exception&) {
    }
    return 0;
}
