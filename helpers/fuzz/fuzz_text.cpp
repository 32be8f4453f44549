// Fuzz target: the text layer (byte-order-mark decoding, the encodings, the
// number, boolean and date parsers), JSON reading into values and the
// player-preferences file format. Decoded text is always valid UTF-8 and
// round-trips through every Unicode encoding; only the runtime's own
// exception family may come out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "helpers/invariant_text.h"
#include "helpers/utility_json.h"
#include "platform/base/errors.h"
#include "platform/prefs/prefs_format.h"

int CorvaneFuzzHelpersText(const std::uint8_t* data, std::size_t size) {
    using namespace Corvane;
    std::span<const std::uint8_t> bytes(data, size);
    std::string_view text(reinterpret_cast<const char*>(data), size);

    std::string decoded = InvariantText::DecodeBytes(bytes);
    if (!InvariantText::IsValidUtf8(decoded)) std::abort();
    for (const Encoding* e : {Encoding::UTF8(), Encoding::Unicode(), Encoding::BigEndianUnicode(), Encoding::UTF32()}) {
        if (!InvariantText::IsValidUtf8(e->GetString(bytes))) std::abort();
        if (e->GetString(e->GetBytes(decoded)) != decoded) std::abort();
    }
    (void)Encoding::ASCII()->GetString(bytes);

    (void)InvariantText::Trim(text);
    (void)InvariantText::ParseInt64(text, NumberStyles::Integer, INT32_MIN, INT32_MAX);
    (void)InvariantText::ParseUInt64(text, NumberStyles::Integer, UINT64_MAX);
    (void)InvariantText::ParseDouble(text);
    (void)InvariantText::ParseSingle(text);
    (void)InvariantText::ParseBool(text);
    (void)InvariantText::ParseDateTime(text);
    (void)InvariantText::UpperFirst(decoded);
    (void)InvariantText::EqualsIgnoreCase(decoded, text);

    try {
        auto v = Runtime::Utility::Json::ToObject(&typeid(ObjectArray), std::string(text));
        (void)Runtime::Utility::Json::ToJson(v);
    } catch (const Platform::Exception&) {
    }
    try {
        auto values = Platform::PrefsFormat::Parse(text);
        if (Platform::PrefsFormat::Parse(Platform::PrefsFormat::Write(values)).size() != values.size()) std::abort();
    } catch (const Platform::FormatException&) {
    }
    return 0;
}

#ifndef CORVANE_FUZZ_NO_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return CorvaneFuzzHelpersText(data, size);
}
#endif
