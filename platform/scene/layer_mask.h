// The layer-name table: 32 layers, numbered 0 to 31, each with an optional
// name. Layer 0 is "Default" and layer 5 "UI"; the game's settings name the
// others with SetLayerName.
//
//   int ui = LayerMask::NameToLayer("UI");     // 5; -1 for a name no layer has
//   int mask = LayerMask::GetMask({"Default", "UI"});
//
// Main thread only; a reset of the statics restores the two built-in names.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace Corvane::Platform {

class LayerMask {
public:
    static constexpr int kLayerCount = 32;
    // The first layer with that exact name, or -1 (also for the empty name).
    static int NameToLayer(std::string_view name);
    // The layer's name; empty for an unnamed layer or a number outside 0..31.
    static std::string LayerToName(int layer);
    // Names a layer (empty unnames it); a number outside 0..31 throws ArgumentOutOfRangeException.
    static void SetLayerName(int layer, std::string name);
    // The bits of the named layers; unknown names add nothing.
    static int GetMask(std::initializer_list<std::string_view> names);
};

}  // namespace Corvane::Platform
