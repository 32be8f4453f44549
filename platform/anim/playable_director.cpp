/*
 * Builds a timeline's output list and keeps a director's table of bindings from source objects to
 * scene objects. A track made by AddTrack comes back from Outputs as a source object, and its
 * address is what a binding is looked up by.
 */
#include "platform/anim/playable_director.h"

#include <algorithm>

namespace Corvane::Platform {

std::shared_ptr<TrackAsset> TimelineAsset::AddTrack(std::string name) {
    auto t = std::make_shared<TrackAsset>(std::move(name));
    m_tracks.push_back(t);
    return t;
}

std::vector<PlayableBinding> TimelineAsset::Outputs() const {
    std::vector<PlayableBinding> out;
    for (auto& t : m_tracks) out.push_back({t->Name(), t});
    // Sourceless outputs follow all tracks, whatever order the two kinds were added in.
    for (auto& s : m_sourceless) out.push_back({s, nullptr});
    return out;
}

Ref<EngineObject> PlayableDirector::GetGenericBinding(const EngineObject* key) const {
    for (auto& b : m_bindings)
        if (b.address == key && !b.key.expired()) return b.value;
    return {};
}

void PlayableDirector::SetGenericBinding(const std::shared_ptr<EngineObject>& key, const Ref<EngineObject>& value) {
    if (!key) return;
    // Clearing first keeps one entry per source, so an empty value simply unbinds.
    ClearGenericBinding(key.get());
    if (value) m_bindings.push_back({key, key.get(), value});
}

void PlayableDirector::ClearGenericBinding(const EngineObject* key) {
    // Entries whose source is gone are dropped too: a new source could reuse the address.
    std::erase_if(m_bindings, [key](const Binding& b) { return b.address == key || b.key.expired(); });
}

}  // namespace Corvane::Platform
