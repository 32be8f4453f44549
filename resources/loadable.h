// Base of the reference-counted resources of the bundle layer: bundles,
// assets loaded from bundles, and the manifest file.
//
//   record->Retain();  ...  record->Release();   // at 0 it joins Asset's unload queue
//
// Records are shared (std::shared_ptr) and recycled through their class's pool
// once unloaded. Main thread only.
#pragma once

#include <limits>
#include <string>

#include "platform/base/object.h"
#include "resources/reference.h"

namespace Corvane::Runtime {

class Loadable : public Platform::Object {
public:
    // unusedTime while the object is in use, new or unloaded.
    static constexpr double kInUse = std::numeric_limits<float>::max();
    // Seconds an object must have been unused before it may be unloaded.
    static double WaitUnloadTime;

    Loadable() = default;
    ~Loadable() override = default;
    Loadable(const Loadable&) = delete;
    Loadable& operator=(const Loadable&) = delete;

    const std::string& path() const noexcept { return m_path; }
    void SetPath(std::string path) { m_path = std::move(path); }

    // Seconds since start-up (ResourceClock) when the count last fell to 0.
    double unusedTime = kInUse;

    void Retain();
    // At 0 or below only warns "Release {0} {1}." through Logger::W.
    void Release();
    bool IsUsing() const noexcept { return refer.count() > 0; }
    // The current count, for diagnostics.
    std::int32_t ReferenceCount() const noexcept { return refer.count(); }

    virtual void Load() {}
    virtual void Unload();
    virtual bool CanUnload() const;

protected:
    Reference refer;

private:
    friend class Asset;
    std::string m_path;
    bool m_queued = false;  // in Asset's unload queue
};

}  // namespace Corvane::Runtime
