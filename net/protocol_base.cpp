/*
 * Finds the tag of a message type and decodes bodies into pooled objects of the type registered
 * for a tag. Lookups hold a shared lock until the table is frozen and none afterwards, when
 * registration is refused. GenRequest and GenResponse copy the factory pointer under that lock and
 * decode after releasing it, so a slow decode does not hold up registration.
 */
#include "net/protocol_base.h"

#include "platform/base/errors.h"

namespace Sproto {

void ProtocolFunctionDictionary::RefuseWhenFrozen() const {
    if (IsFrozen()) throw Corvane::Platform::InvalidOperationException("the protocol table is frozen");
}

std::shared_lock<std::shared_mutex> ProtocolFunctionDictionary::ReadLock() const {
    if (IsFrozen()) return std::shared_lock<std::shared_mutex>(m_lock, std::defer_lock);
    return std::shared_lock<std::shared_mutex>(m_lock);
}

int ProtocolFunctionDictionary::GetTag(const std::type_info& type) const {
    auto lock = ReadLock();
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
        // The caller never sees an object whose decode failed, so it is returned to the pool here.
        Corvane::Runtime::MemoryPool::Release(message);
        throw;
    }
    return message;
}

const ProtocolFunctionDictionary::MetaInfo& ProtocolFunctionDictionary::Meta(int tag) const {
    auto it = m_meta.find(tag);
    // An unregistered tag throws, whereas a registered tag without the wanted type yields a null
    // factory and so a null message.
    if (it == m_meta.end()) throw Corvane::Platform::KeyNotFoundException();
    return it->second;
}

std::shared_ptr<SprotoTypeBase> ProtocolFunctionDictionary::GenResponse(int tag, const std::uint8_t* buffer, int offset,
                                                                        int length) const {
    Factory f;
    {
        auto lock = ReadLock();
        f = Meta(tag).Response;
    }
    return Gen(f, buffer, offset, length);
}

std::shared_ptr<SprotoTypeBase> ProtocolFunctionDictionary::GenRequest(int tag, const std::uint8_t* buffer, int offset,
                                                                       int length) const {
    Factory f;
    {
        auto lock = ReadLock();
        f = Meta(tag).Request;
    }
    return Gen(f, buffer, offset, length);
}

ProtocolFunctionDictionary& ProtocolBase::Protocol() {
    // Created on the first call, so it can be used during static initialization.
    static ProtocolFunctionDictionary table;
    return table;
}

}  // namespace Sproto
