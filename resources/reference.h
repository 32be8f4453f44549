// A reference count. Main thread only.
#pragma once

#include <cstdint>

namespace Corvane::Runtime {

class Reference {
public:
    std::int32_t count() const noexcept { return m_count; }
    bool unused() const noexcept { return m_count <= 0; }
    void Retain() noexcept { ++m_count; }
    void Release() noexcept { --m_count; }

private:
    std::int32_t m_count = 0;
};

}  // namespace Corvane::Runtime
