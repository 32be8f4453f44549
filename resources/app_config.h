// Build and folder settings, created on first use: the script-facing logger
// reads its export path, the script side the rest.
//
//   AppConfig& config = AppConfig::Instance();   // init() has run: ".drm", "Res", ...
//   AppConfig defaults;                          // the constructor's values: ".bytes", "Bin1", ...
//
// Main thread only; Instance() is not locked.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class AppConfig {
public:
    std::string assetBundleExt = ".bytes";
    std::string assetsPath = "GameAssets";
    std::int32_t perAbMax = 2097152;
    std::string assetsExportPath = "../../Develop/Game";
    std::string assetBundleBuildRelPath = "/Bundles";
    std::string scriptPath = "Src";
    std::string LuaEncryptionPath = "LuaEncryption";
    std::string LuaDecryptPath = "LuaDecrypt";
    std::string streamingBundlesFolderName = "Bundles";
    std::string exeExportPath = "Bin1";
    std::string audioPath = "Audio";
    bool isLoadAssetBundle = true;
    bool isEditorLoadAsset = true;
    bool isDebug = false;

    // The shared object, created and initialised on first use.
    static AppConfig& Instance();
    void init();
    void ResetAppConfig() {}

private:
    static std::unique_ptr<AppConfig> _instance;
    friend struct AppConfigReset;
};
