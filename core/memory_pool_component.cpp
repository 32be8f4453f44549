#include "core/memory_pool_component.h"

#include "platform/app/application.h"

namespace Corvane::Runtime {

void MemoryPoolComponent::SetEnableStrictCheck(bool value) {
    MemoryPool::SetEnableStrictCheck(value);
    // The notice "Strict checking is enabled for the Memory Pool. It will
    // drastically affect the performance." goes to the log facade, which
    // writes nothing; nothing is written here either.
}

Platform::Routine MemoryPoolComponent::Start() {
    bool strict = false;
    switch (m_EnableStrictCheck) {
        case MemoryStrictCheckType::AlwaysEnable: strict = true; break;
        case MemoryStrictCheckType::OnlyEnableWhenDevelopment: strict = Platform::Application::IsDevelopmentBuild(); break;
        case MemoryStrictCheckType::OnlyEnableInEditor: strict = Platform::Application::IsEditor(); break;
        default: strict = false; break;
    }
    SetEnableStrictCheck(strict);
    return {};
}

}  // namespace Corvane::Runtime
