#pragma once
// Platform settings from the settings file (JSON). The game code itself has no options;
// these configure the engine around it. Every key is optional; an unknown key or a value
// of the wrong type is an error naming the file and the key.
//
//   { "dataDir": "/tmp/tb", "window": { "width": 1280, "height": 720 },
//     "packageId": "com.halvo.tillbrook", "fileHostBase": "embedded",
//     "ads": { ... }, "analytics": { ... } }
//
// "ads" and "analytics" are objects passed through as they are (PlatformSettings) for the
// services that own them to validate.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace app {

struct AppSettings {
    std::string dataDir;  // empty: the default data folder
    int windowWidth = 1280;
    int windowHeight = 720;
    std::string packageId = "com.halvo.tillbrook";
    std::string fileHostBase = "embedded";  // PluginFileHostBase: "embedded" or a base URL
    nlohmann::json document = nlohmann::json::object();  // the whole file, for PlatformSettings
    std::string text;  // the file as read (empty: no file), for a session recording
};

// Reads the file (a regular file of at most 1 MiB) into `settings`; false with a one-line
// `error` when it cannot.
bool LoadAppSettings(const std::string& path, AppSettings& settings, std::string& error);
// The same from the file's text; `name` stands for the file in the error.
bool ParseAppSettings(const std::string& text, const std::string& name, AppSettings& settings,
                      std::string& error);

// False with a one-line `error` when the data folder, or the preference file in it, exists
// but is not a folder or a regular file: opening a FIFO there would block the start.
bool CheckDataFolder(const std::filesystem::path& folder, std::string& error);

}  // namespace app
