// The engine's "release unreferenced assets" request. Layers that cache
// assets subscribe to the hook and drop what nothing references any more.
//
//   AssetRelease::Hooks() += Delegate<void()>([] { cache.DropUnreferenced(); });
//   AssetRelease::UnloadUnusedAssets();
//
// Main thread only.
#pragma once

#include "platform/base/delegate.h"

namespace Corvane::Platform {

class AssetRelease {
public:
    // Runs every hook (in order of adding) and counts the request.
    static void UnloadUnusedAssets();
    static MulticastDelegate<void()>& Hooks();
    // Requests made since start-up (or the last reset).
    static int RequestCount();
};

}  // namespace Corvane::Platform
