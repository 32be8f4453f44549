/*
 * Loads, defaults and saves the graphics choices through one table that ties each bool field to
 * its store key and its two defaults. Awake picks the path: a marked store goes through
 * CheckKeyExist and Read, an unmarked one through Init. The frame rate, shader LOD and level are
 * not bools, so Init, CheckKeyExist, Read and Save each handle them by hand beside the loop over
 * Flags. A new bool needs a table row; a new number needs a line in all four.
 */
#include "render/player_graphics_setting.h"

#include "platform/prefs/player_prefs.h"

namespace Corvane {

using Platform::PlayerPrefs;
using S = PlayerGraphicsSetting;

namespace {
const char* const SavedKey = "PlayerSetting";
const char* const FrameRateKey = "frameRate";
const char* const ShaderLodKey = "shaderLod";
const char* const LevelKey = "resolutionLevel";

// The range is checked before the cast, so a stored 7 or -1 becomes NORMAL and cannot reach code
// that indexes by level.
ResolutionLevel LevelFrom(int v) { return v >= 0 && v <= 3 ? static_cast<ResolutionLevel>(v) : ResolutionLevel::NORMAL; }
}  // namespace

std::string ResolutionLevelName(ResolutionLevel level) {
    switch (level) {
        case ResolutionLevel::HIGH: return "HIGH";
        case ResolutionLevel::NORMAL: return "NORMAL";
        case ResolutionLevel::LOW: return "LOW";
        case ResolutionLevel::VERYLOW: return "VERYLOW";
    }
    return std::to_string(static_cast<int>(level));
}

// The two defaults differ for displayFPS and dynamicQuality: a fresh store starts them off, while
// a saved store that lacks their keys turns them on.
const std::vector<S::Flag>& PlayerGraphicsSetting::Flags() {
    static const std::vector<Flag> flags = {
        {"displayFPS", &S::displayFPS, false, true},
        {"dynamicQuality", &S::dynamicQuality, false, true},
        {"hdr", &S::hdr, true, true},
        {"shadow", &S::shadow, true, true},
        {"lowShadow", &S::lowShadow, false, false},
        {"playerLayer", &S::playerLayer, true, true},
        {"alphaBuffer", &S::alphaBuffer, true, true},
        {"distortion", &S::distortion, true, true},
        {"sceneBloom", &S::sceneBloom, true, true},
        {"alphaBloom", &S::alphaBloom, true, true},
        {"playerBloom", &S::playerBloom, true, true},
        {"sceneColorLookup", &S::sceneColorLookup, true, true},
        {"alphaColorLookup", &S::alphaColorLookup, true, true},
        {"playerColorLookup", &S::playerColorLookup, true, true},
        {"mask", &S::mask, true, true},
        {"antialiasing", &S::antialiasing, true, true},
        {"depthOfField", &S::depthOfField, true, true},
        {"ambientOcclusion", &S::ambientOcclusion, true, true},
        {"volumetricFog", &S::volumetricFog, true, true},
        {"vignette", &S::vignette, true, true},
        {"border", &S::border, true, true},
        {"radialBlur", &S::radialBlur, true, true},
        {"cloudShadow", &S::cloudShadow, true, true},
        {"heightFog", &S::heightFog, true, true},
        {"chromaticAberration", &S::chromaticAberration, true, true},
        {"csPointLight", &S::csPointLight, true, true},
        {"reflectionMap", &S::reflectionMap, true, true},
    };
    return flags;
}

void PlayerGraphicsSetting::Awake() {
    if (auto o = GetSceneObject()) Platform::SceneObject::DontDestroyOnLoad(o);
    if (PlayerPrefs::HasKey(SavedKey)) {
        // Both calls test the same keys and nothing is written in between, so each field is set by
        // exactly one of them: the default if its key is missing, the stored value otherwise.
        CheckKeyExist();
        Read();
    } else {
        Init();
    }
}

void PlayerGraphicsSetting::OnApplicationQuit() {
    // The values must enter the store before it is written out, or the file would miss this run's
    // choices.
    Save();
    PlayerPrefs::Save();
}

void PlayerGraphicsSetting::Init() {
    frameRate = 60;
    shaderLod = 500;
    resolutionLevel = ResolutionLevel::NORMAL;
    for (const Flag& f : Flags()) this->*f.field = f.initial;
}

void PlayerGraphicsSetting::CheckKeyExist() {
    if (!PlayerPrefs::HasKey(FrameRateKey)) frameRate = 60;
    if (!PlayerPrefs::HasKey(ShaderLodKey)) shaderLod = 500;
    if (!PlayerPrefs::HasKey(LevelKey)) resolutionLevel = ResolutionLevel::NORMAL;
    for (const Flag& f : Flags())
        if (!PlayerPrefs::HasKey(f.key)) this->*f.field = f.whenMissing;
}

void PlayerGraphicsSetting::Read() {
    if (PlayerPrefs::HasKey(FrameRateKey)) frameRate = PlayerPrefs::GetInt(FrameRateKey);
    if (PlayerPrefs::HasKey(ShaderLodKey)) shaderLod = PlayerPrefs::GetInt(ShaderLodKey);
    if (PlayerPrefs::HasKey(LevelKey)) resolutionLevel = LevelFrom(PlayerPrefs::GetInt(LevelKey));
    // Any stored number above 0 reads as true; 0 and negative numbers read as false.
    for (const Flag& f : Flags())
        if (PlayerPrefs::HasKey(f.key)) this->*f.field = PlayerPrefs::GetInt(f.key) > 0;
}

void PlayerGraphicsSetting::Save() {
    PlayerPrefs::SetInt(SavedKey, 1);
    PlayerPrefs::SetInt(FrameRateKey, frameRate);
    PlayerPrefs::SetInt(ShaderLodKey, shaderLod);
    PlayerPrefs::SetInt(LevelKey, static_cast<int>(resolutionLevel));
    for (const Flag& f : Flags()) {
        PlayerPrefs::SetInt(f.key, this->*f.field ? 1 : 0);
        // The row is recognised by its member pointer, not by its key text. Read takes hdr from
        // its own key and does not look at this copy.
        if (f.field == &S::hdr) PlayerPrefs::SetInt("mrt", hdr ? 1 : 0);
    }
}

}  // namespace Corvane
