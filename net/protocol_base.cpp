#include "net/protocol_base.h"

#include "platform/base/errors.h"

namespace Sproto {

int ProtocolFunctionDictionary::GetTag(const std::type_info& type) const {
    std::shared_lock lock(m_lock);
    auto it = m_tags.find(std::type_index(type));
    if (it == m_tags.end()) throw Corvane::Platform::KeyNotFoundException();
    return it->second;
}

std::shared_ptr<SprotoTypeBase> ProtocolFunctionDictionary::Gen(Factory f, const std::uint8_t* buffer, int offset,
                                                                int length) {
    if (!f) return nullptr;
    auto message = f();
    try {
        message->init(buffer, offset, length);
    } catch (...) {
        Corvane::Runtime::MemoryPool::Release(message);
        throw;
    }
    return message;
}

std::shared_ptr<SprotoTypeBase> ProtocolFunctionDictionary::GenResponse(int tag, const std::uint8_t* buffer, int offset,
                                                                        int length) const {
    Factory f;
    {
        std::shared_lock lock(m_lock);
        auto it = m_meta.find(tag);
        if (it == m_meta.end()) throw Corvane::Platform::KeyNotFoundException();
        f = it->second.Response;
    }
    return Gen(f, buffer, offset, length);
}

std::shared_ptr<SprotoTypeBase> ProtocolFunctionDictionary::GenRequest(int tag, const std::uint8_t* buffer, int offset,
                                                                       int length) const {
    Factory f;
    {
        std::shared_lock lock(m_lock);
        auto it = m_meta.find(tag);
        if (it == m_meta.end()) throw Corvane::Platform::KeyNotFoundException();
        f = it->second.Request;
    }
    return Gen(f, buffer, offset, length);
}

ProtocolFunctionDictionary& ProtocolBase::Protocol() {
    static ProtocolFunctionDictionary table;
    return table;
}

}  // namespace Sproto
