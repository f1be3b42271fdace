/*
 * Holds the settings in one static JSON value that Install keeps an object, so Section can look
 * names up without checking its type.
 */
#include "platform/core/PlatformSettings.h"

namespace platform {

namespace {
nlohmann::json& Settings() {
    static nlohmann::json settings = nlohmann::json::object();
    return settings;
}
}  // namespace

// A section that is found is returned by reference, good only until the next Install.
const nlohmann::json& PlatformSettings::Section(std::string_view name) {
    static const nlohmann::json absent;
    const nlohmann::json& settings = Settings();
    auto it = settings.find(name);
    return it == settings.end() ? absent : *it;
}

void PlatformSettings::Install(nlohmann::json settings) {
    Settings() = settings.is_object() ? std::move(settings) : nlohmann::json::object();
}

}  // namespace platform
