// Internal to the bridge: the object behind a pointer the caller must give.
#pragma once

#include "platform/base/errors.h"

namespace Ostrel {

// *p; NullReferenceException naming the argument when p is null.
template <class T>
const T& NotNull(const T* p, const char* name) {
    if (p == nullptr) throw Corvane::Platform::NullReferenceException(name);
    return *p;
}

}  // namespace Ostrel
