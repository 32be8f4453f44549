#include "tools/sdk_probe/sdk_probe.h"

#include <cctype>
#include <thread>

#include "platform/base/errors.h"
#include "platform/loop/frame_loop.h"
#include "sdk/drav_api.h"

namespace Corvane::Tools {

namespace {
Json ErrorLine(Json head, const char* type, const std::string& message) {
    head["error"] = Json{{"type", type}, {"message", message}};
    return head;
}
}  // namespace

Json ProbeRequest::Redacted(Json value) {
    if (value.is_array()) {
        for (auto& item : value) item = Redacted(std::move(item));
    } else if (value.is_object()) {
        for (auto& [key, item] : value.items()) {
            std::string k = key;
            for (auto& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            const bool secret = k == "sessionid" || k == "oauthen" || k == "email";
            if (secret && item.is_string() && !item.get<std::string>().empty()) item = "<redacted>";
            else item = Redacted(std::move(item));
        }
    }
    return value;
}

const Json& ProbeRequest::At(std::size_t i) const {
    if (i >= m_args.size()) throw Platform::FormatException("Missing argument " + std::to_string(i + 1) + ".");
    return m_args[i];
}

void ProbeRequest::Answer(bool ok, Json body) {
    Json line = m_head;
    line["ok"] = ok;
    line[ok ? "value" : "error"] = std::move(body);
    m_probe.Write(line);
    m_wrote = true;
}

void ProbeRequest::Result(const std::string& text) {
    Json line = m_head;
    line["result"] = text;
    m_probe.Write(line);
    m_wrote = true;
}

SdkProbe::SdkProbe(Output output, std::chrono::milliseconds wait) : m_output(std::move(output)), m_wait(wait) {}

void SdkProbe::Write(const Json& line) const {
    m_output(line.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void SdkProbe::HandleLine(const std::string& line) {
    Json request = Json::parse(line, nullptr, false);
    if (!request.is_object()) {
        Write(ErrorLine(Json::object(), "FormatException", "A request is a JSON object."));
        return;
    }
    Json head = Json::object();
    if (auto id = request.find("id"); id != request.end()) head["id"] = *id;
    auto call = request.find("call");
    if (call == request.end() || !call->is_string()) {
        Write(ErrorLine(head, "FormatException", "A request names its call as text."));
        return;
    }
    head["call"] = *call;
    const Json args = request.value("args", Json::array());
    auto entry = Calls().find(call->get<std::string>());
    if (entry == Calls().end()) {
        Write(ErrorLine(head, "KeyNotFoundException", "Unknown call: " + call->get<std::string>()));
        return;
    }
    if (!args.is_array() || args.size() != entry->second.first) {
        Write(ErrorLine(head, "FormatException",
                        "The call takes " + std::to_string(entry->second.first) + " arguments in an array."));
        return;
    }
    ProbeRequest r(*this, head, args);
    const std::size_t pendingBefore = Drav::DravSDK::DravAPI::PendingCount();
    try {
        entry->second.second(r);
    } catch (const Platform::Exception& e) {
        Write(ErrorLine(head, e.KindName(), e.what()));
        return;
    }
    if (!r.ExpectsAnswer()) {
        if (!r.Wrote()) {
            Json done = head;
            done["done"] = true;
            Write(done);
        }
        return;
    }
    const auto end = std::chrono::steady_clock::now() + m_wait;
    while (Drav::DravSDK::DravAPI::PendingCount() > pendingBefore) {
        if (std::chrono::steady_clock::now() >= end) {
            Json pending = head;
            pending["pending"] = true;
            Write(pending);
            return;
        }
        Platform::FrameLoop::Step(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace Corvane::Tools
