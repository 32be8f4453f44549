// The engine's player-preferences store: per-application key/value storage of
// integers, floats and texts that lasts from one run of the game to the next.
//
//   PlayerPrefs::SetInt("PlayerSetting", 1);
//   int fps = PlayerPrefs::GetInt("frameRate", 60);
//   PlayerPrefs::Save();    // also done at application quit by whoever owns the settings
//
// Values live in memory and are written by Save() to the file "player_prefs.json"
// in the persistent data folder (atomically: a new file renamed over the old).
// The file is read at first use; a missing file is an empty store, a damaged
// one is logged as a warning and treated as empty. A key holds one kind: a
// read of another kind gives the default. Main thread only.
#pragma once

#include <string>

namespace Corvane::Platform {

class PlayerPrefs {
public:
    static void SetInt(const std::string& key, int value);
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetFloat(const std::string& key, float value);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static void SetString(const std::string& key, const std::string& value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes the store; throws IOException when the file cannot be written.
    static void Save();

    // The file the store reads and writes.
    static std::string FilePath();
    static constexpr const char* kFileName = "player_prefs.json";
};

}  // namespace Corvane::Platform
