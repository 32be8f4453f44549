// The player's graphics choices, kept from one run of the game to the next in
// the player-preferences store (one integer per field, under the field's own
// name; "PlayerSetting" = 1 marks a saved store).
//
//   auto s = go->AddComponent<PlayerGraphicsSetting>();   // reads the store, or takes the defaults
//   s->frameRate = 30;
//   s->Save();                                             // also at application quit
//
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/scene/scene_object.h"

namespace Corvane {

enum class ResolutionLevel { HIGH = 0, NORMAL = 1, LOW = 2, VERYLOW = 3 };
// "HIGH", "NORMAL", "LOW", "VERYLOW"; the number for any other value.
std::string ResolutionLevelName(ResolutionLevel level);

class PlayerGraphicsSetting : public Platform::Component {
public:
    int frameRate = 60;
    int shaderLod = 500;
    ResolutionLevel resolutionLevel = ResolutionLevel::NORMAL;
    bool displayFPS = false;
    bool dynamicQuality = false;
    bool hdr = true;
    bool shadow = true;
    bool lowShadow = false;
    bool playerLayer = true, alphaBuffer = true, distortion = true, sceneBloom = true, alphaBloom = true,
         playerBloom = true, sceneColorLookup = true, alphaColorLookup = true, playerColorLookup = true, mask = true,
         antialiasing = true, depthOfField = true, ambientOcclusion = true, volumetricFog = true, vignette = true,
         border = true, radialBlur = true, cloudShadow = true, heightFog = true, chromaticAberration = true,
         csPointLight = true, reflectionMap = true;

    // Keeps the object across scene loads; reads a saved store, else Init().
    void Awake() override;
    // Save(), then the store is written to its file.
    void OnApplicationQuit() override;
    bool WantsFrameCalls() const override { return false; }

    // Every field takes its default.
    void Init();
    // Fields whose key is missing take their missing-key default.
    void CheckKeyExist();
    // Fields whose key is stored take the stored value; a stored level
    // outside 0..3 reads as NORMAL.
    void Read();
    // "PlayerSetting" = 1, then every field in declaration order ("mrt" = hdr after "hdr").
    void Save();

    // A bool field by its key, in declaration order (tests, the probe).
    struct Flag {
        const char* key;
        bool PlayerGraphicsSetting::*field;
        bool initial;       // Init()
        bool whenMissing;   // CheckKeyExist()
    };
    static const std::vector<Flag>& Flags();
};

}  // namespace Corvane
