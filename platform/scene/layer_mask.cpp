/*
 * Translates between layer names and numbers through one table of 32 strings, created on first
 * use. Masks are built from the same name search, so renaming a layer affects later lookups but
 * not masks already made.
 */
#include "platform/scene/layer_mask.h"

#include <array>

#include "platform/base/errors.h"
#include "platform/base/statics.h"

namespace Corvane::Platform {
namespace {

std::array<std::string, LayerMask::kLayerCount> Defaults() {
    std::array<std::string, LayerMask::kLayerCount> names;
    names[0] = "Default";
    names[5] = "UI";
    return names;
}

std::array<std::string, LayerMask::kLayerCount>& Names() {
    static auto names = Defaults();
    return names;
}

const bool kReset = RegisterResetHook([] { Names() = Defaults(); });

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
    if (name.empty()) return -1;
    // When two layers share a name, the lower number wins.
    for (int i = 0; i < kLayerCount; ++i)
        if (Names()[static_cast<std::size_t>(i)] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= kLayerCount) return {};
    return Names()[static_cast<std::size_t>(layer)];
}

void LayerMask::SetLayerName(int layer, std::string name) {
    if (layer < 0 || layer >= kLayerCount)
        throw ArgumentOutOfRangeException("Layer numbers run from 0 to 31.", "layer");
    Names()[static_cast<std::size_t>(layer)] = std::move(name);
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    unsigned mask = 0;
    // "Default" and "UI" give 1 | 32 = 33. The shift is unsigned so that layer 31 can set the top
    // bit without signed overflow.
    for (auto n : names)
        if (int l = NameToLayer(n); l >= 0) mask |= 1u << l;
    return static_cast<int>(mask);
}

}  // namespace Corvane::Platform
