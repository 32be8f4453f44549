// The SDK probe: facade calls given as JSON lines, run against the current
// Java bridge, each callback's result written as a JSON line. With a real
// JVM (main.cpp) anyone can check the wire with Java classes of their own.
//
//   SdkProbe probe([](const std::string& line) { std::cout << line << std::endl; });
//   probe.HandleLine(R"({"call":"DravSDK.AutoLogin","id":1})");
//
// A call with a callback pumps the engine's message queue until its answers
// came for good or the wait passed. Answers show session ids, login tokens
// and e-mail addresses as "<redacted>". Main thread only. README.md lists the
// request and answer shapes.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>

#include "sdk/json_binding.h"
#include "sdk/zlsdk_manager.h"

namespace Corvane::Tools {

using Drav::DravSDK::Json;

class SdkProbe;

// One request being run: its arguments and the way back to the output.
class ProbeRequest {
public:
    ProbeRequest(SdkProbe& probe, const Json& head, const Json& args) : m_probe(probe), m_head(head), m_args(args) {}

    template <class T>
    T Arg(std::size_t i) const {
        if constexpr (std::is_same_v<T, std::optional<Drav::DravSDK::TextDict>>) {
            if (At(i).is_null()) return std::nullopt;
            return Drav::DravSDK::FromJson<Drav::DravSDK::TextDict>(At(i));
        } else {
            return Drav::DravSDK::FromJson<T>(At(i));
        }
    }

    // The callback of the call: each answer becomes an output line.
    template <class T>
    Drav::DravSDK::Callback<T> Reply() {
        m_expectsAnswer = true;
        return [this](const Drav::DravSDK::Result<T>& r) {
            if (r.IsSuccess()) Answer(true, Redacted(Drav::DravSDK::ToJson(r.value)));
            else Answer(false, Json{{"code", r.error.Code()}, {"message", r.error.Message()}});
        };
    }

    // The text a getter returned.
    void Result(const std::string& text);

    bool ExpectsAnswer() const { return m_expectsAnswer; }
    bool Wrote() const { return m_wrote; }

private:
    // Session ids, login tokens and e-mail addresses are shown as "<redacted>" (when not empty).
    static Json Redacted(Json value);
    const Json& At(std::size_t i) const;
    void Answer(bool ok, Json body);

    SdkProbe& m_probe;
    Json m_head;
    const Json& m_args;
    bool m_expectsAnswer = false;
    bool m_wrote = false;
};

class SdkProbe {
public:
    using Output = std::function<void(const std::string& line)>;
    using Call = void (*)(ProbeRequest&);

    explicit SdkProbe(Output output, std::chrono::milliseconds wait = std::chrono::seconds(10));

    void HandleLine(const std::string& line);

    // Every facade member by "Class.Member" (an overload adds "/<argument count>").
    static const std::map<std::string, std::pair<std::size_t, Call>>& Calls();

private:
    friend class ProbeRequest;
    void Write(const Json& line) const;

    Output m_output;
    std::chrono::milliseconds m_wait;
};

}  // namespace Corvane::Tools
