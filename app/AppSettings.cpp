/*
 * Turns a JSON settings file into an AppSettings, and checks the data folder before a store is
 * opened in it. LoadAppSettings does the bounded read and hands the text to ParseAppSettings,
 * which a replay also calls directly with the settings held in its recording. The first bad key
 * ends the parse, and values taken before it stay written in the caller's struct, so the struct is
 * complete only after a true result.
 */
#include "app/AppSettings.h"

#include <nlohmann/json.hpp>

#include "platform/core/Printable.h"
#include "platform/device/Device.h"
#include "platform/device/FileHost.h"
#include "platform/json/BoundedJson.h"
#include "platform/prefs/SqlitePreferenceStore.h"

namespace app {

namespace {
constexpr size_t kMaxSettingsBytes = 1 << 20;

bool ReadWindow(const nlohmann::json& window, AppSettings& settings, std::string& where,
                std::string& error) {
    if (!window.is_object()) {
        error = where + "window: expected an object";
        return false;
    }
    for (const auto& [key, value] : window.items()) {
        int* target = key == "width"    ? &settings.windowWidth
                      : key == "height" ? &settings.windowHeight
                                        : nullptr;
        if (!target) {
            error = where + "window." + platform::Printable(key) + ": unknown key";
            return false;
        }
        // The type is tested first because get throws on a string or an object. 1280.0 is a float
        // and is refused, as is 63, while 64 and 16384 pass. Comparing as long long before
        // narrowing keeps a huge number from wrapping into range as an int.
        if (!value.is_number_integer() || value.get<long long>() < 64 ||
            value.get<long long>() > 16384) {
            error =
                where + "window." + key + ": expected a whole number of pixels from 64 to 16384";
            return false;
        }
        *target = value.get<int>();
    }
    return true;
}
}  // namespace

bool LoadAppSettings(const std::string& path, AppSettings& settings, std::string& error) {
    std::string text;
    switch (platform::ReadRegularFile(path, kMaxSettingsBytes, text)) {
        case platform::FileRead::kRead:
            break;
        case platform::FileRead::kNotRegular:
            error = path + ": not a regular file";
            return false;
        case platform::FileRead::kTooLarge:
            error = path + ": larger than 1 MiB";
            return false;
        default:
            error = path + ": cannot be read";
            return false;
    }
    return ParseAppSettings(text, path, settings, error);
}

bool ParseAppSettings(const std::string& text, const std::string& name, AppSettings& settings,
                      std::string& error) {
    std::string where = name + ": ";
    nlohmann::json doc;
    platform::JsonError parse;
    if (!platform::ParseBounded(text, doc, parse, /*allowComments=*/true)) {
        error = where + parse.Message();
        return false;
    }
    if (!doc.is_object()) {
        error = where + "expected a JSON object";
        return false;
    }
    // nlohmann::json keeps object keys sorted, so of several bad keys the error names the first by
    // name, not by place in the file: "ads" comes before "dataDir".
    for (const auto& [key, value] : doc.items()) {
        if (key == "dataDir") {
            // Empty is refused because OpenRun reads an empty dataDir as not set and would take
            // the default folder.
            if (!value.is_string() || value.get<std::string>().empty()) {
                error = where + "dataDir: expected a non-empty folder name";
                return false;
            }
            settings.dataDir = value.get<std::string>();
        } else if (key == "window") {
            if (!ReadWindow(value, settings, where, error)) return false;
        } else if (key == "packageId") {
            if (!value.is_string() ||
                !platform::Device::IsValidPackageIdentifier(value.get<std::string>())) {
                error = where + "packageId: expected a package identifier such as com.maker.app";
                return false;
            }
            settings.packageId = value.get<std::string>();
        } else if (key == "fileHostBase") {
            if (!value.is_string() ||
                !platform::FileHost::IsValidSetting(value.get<std::string>())) {
                error = where + "fileHostBase: expected \"embedded\" or an http(s) URL ending in /";
                return false;
            }
            settings.fileHostBase = value.get<std::string>();
        } else if (key == "ads" || key == "analytics") {
            if (!value.is_object()) {
                error = where + key + ": expected an object";
                return false;
            }
        } else {
            error = where + platform::Printable(key) + ": unknown key";
            return false;
        }
    }
    // Moved only after the loop, whose key and value refer into doc. The raw text is kept as well
    // because a recording stores it and a replay parses it again.
    settings.document = std::move(doc);
    settings.text = text;
    return true;
}

bool CheckDataFolder(const std::filesystem::path& folder, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status dir = fs::status(folder, ec);
    // A missing folder passes, as exists is false for it. status follows links, so a link to a
    // folder passes too.
    if (fs::exists(dir) && !fs::is_directory(dir)) {
        error = folder.string() + ": the data folder is not a folder";
        return false;
    }
    const fs::path prefs = folder / platform::SqlitePreferenceStore::kFileName;
    const fs::file_status file = fs::status(prefs, ec);
    if (fs::exists(file) && !fs::is_regular_file(file)) {
        error = prefs.string() + ": not a regular file";
        return false;
    }
    return true;
}

}  // namespace app
