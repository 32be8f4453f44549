// Optional scene component that sets the pool's strict mode from a setting
// before its first frame.
//
//   SceneObject::Create("Pool")->AddComponent<MemoryPoolComponent>()->m_EnableStrictCheck =
//       MemoryStrictCheckType::OnlyEnableWhenDevelopment;
//
// Main thread only.
#pragma once

#include "core/memory_pool.h"
#include "core/singleton_mgr.h"

namespace Corvane::Runtime {

class MemoryPoolComponent final : public SceneSingleton<MemoryPoolComponent> {
public:
    // Serialised setting.
    MemoryStrictCheckType m_EnableStrictCheck = MemoryStrictCheckType::AlwaysEnable;

    bool EnableStrictCheck() const { return MemoryPool::EnableStrictCheck(); }
    void SetEnableStrictCheck(bool value);

    Platform::Routine Start() override;
};

}  // namespace Corvane::Runtime
