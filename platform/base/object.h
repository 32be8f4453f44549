// Root of every class that is looked up, created or tested by name through the
// type registry, and of the engine's destroyable objects.
#pragma once

#include <atomic>
#include <memory>

namespace Corvane::Platform {

struct TypeInfo;

class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object() = default;
    // The registered type of the object's exact runtime class, or null when the
    // class was never registered.
    const TypeInfo* GetType() const;

    template <class T>
    std::shared_ptr<T> SharedAs() {
        return std::dynamic_pointer_cast<T>(shared_from_this());
    }
};

}  // namespace Corvane::Platform
