// The engine's timeline director: plays a playable asset whose outputs name
// a source object (a track); each source is bound to a scene object or
// component of the scene.
//
//   auto timeline = std::make_shared<TimelineAsset>();
//   auto track = timeline->AddTrack("Hero Track");
//   director->SetPlayableAsset(timeline);
//   director->SetGenericBinding(track, heroObject);
//
// Bindings are kept per source object by the director (not the asset), as
// handles: a destroyed bound object reads back as none. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/scene/scene_object.h"

namespace Corvane::Platform {

struct PlayableBinding {
    std::string streamName;
    // The object a binding is looked up by; none for an output without one.
    std::shared_ptr<EngineObject> sourceObject;
};

// Any asset a director can play.
class PlayableAsset : public EngineObject {
public:
    virtual std::vector<PlayableBinding> Outputs() const { return {}; }
    virtual double Duration() const { return 0.0; }
};

class TrackAsset : public EngineObject {
public:
    TrackAsset() = default;
    explicit TrackAsset(std::string name) { SetName(std::move(name)); }
};

// A timeline: one output per track, in track order.
class TimelineAsset : public PlayableAsset {
public:
    std::shared_ptr<TrackAsset> AddTrack(std::string name);
    // An output without a source object (the engine's marker tracks have none).
    void AddOutputWithoutSource(std::string streamName) { m_sourceless.push_back(std::move(streamName)); }
    std::vector<PlayableBinding> Outputs() const override;
    double Duration() const override { return m_duration; }
    void SetDuration(double seconds) { m_duration = seconds; }

private:
    std::vector<std::shared_ptr<TrackAsset>> m_tracks;
    std::vector<std::string> m_sourceless;
    double m_duration = 0.0;
};

enum class PlayState { Paused, Playing };

class PlayableDirector : public Component {
public:
    const std::shared_ptr<PlayableAsset>& GetPlayableAsset() const { return m_asset; }
    void SetPlayableAsset(std::shared_ptr<PlayableAsset> asset) { m_asset = std::move(asset); }

    // The object bound to a source, or none.
    Ref<EngineObject> GetGenericBinding(const EngineObject* key) const;
    // Binds (or, with none, unbinds) a source.
    void SetGenericBinding(const std::shared_ptr<EngineObject>& key, const Ref<EngineObject>& value);
    void ClearGenericBinding(const EngineObject* key);

    void Play() { m_state = PlayState::Playing; }
    void Stop() {
        m_state = PlayState::Paused;
        m_time = 0.0;
    }
    PlayState State() const { return m_state; }
    double Time() const { return m_time; }
    void SetTime(double t) { m_time = t; }
    bool WantsFrameCalls() const override { return false; }

private:
    struct Binding {
        std::weak_ptr<EngineObject> key;
        const EngineObject* address = nullptr;
        Ref<EngineObject> value;
    };
    std::shared_ptr<PlayableAsset> m_asset;
    std::vector<Binding> m_bindings;
    PlayState m_state = PlayState::Paused;
    double m_time = 0.0;
};

}  // namespace Corvane::Platform
