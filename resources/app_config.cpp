/*
 * Builds the shared settings object on demand, replaces its member defaults through init(), and
 * drops it again in a reset hook, so that the next Instance() call starts from fresh values.
 */
#include "resources/app_config.h"

#include "platform/base/statics.h"

std::unique_ptr<AppConfig> AppConfig::_instance;

AppConfig& AppConfig::Instance() {
    if (!_instance) {
        _instance = std::make_unique<AppConfig>();
        _instance->init();
    }
    return *_instance;
}

void AppConfig::init() {
    assetBundleExt = ".drm";
    assetsPath = "GameAssets";
    perAbMax = 2097152;
    assetsExportPath = "../../Develop/Game";
    // Needs assetsExportPath set first: this becomes "../../Develop/Game/Res".
    assetBundleBuildRelPath = assetsExportPath + "/Res";
    scriptPath = "Src";
    LuaEncryptionPath = "LuaEncryption";
    LuaDecryptPath = "LuaDecrypt";
    streamingBundlesFolderName = "Res";
    exeExportPath = assetsExportPath + "/../BinDev";
    audioPath = "Audio";
    isLoadAssetBundle = true;
    isEditorLoadAsset = true;
}

struct AppConfigReset {
    AppConfigReset() {
        // References obtained from Instance() before a reset dangle afterwards.
        Corvane::Platform::RegisterResetHook([] { AppConfig::_instance.reset(); });
    }
};
static AppConfigReset s_appConfigReset;
