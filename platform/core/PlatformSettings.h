#pragma once
// The settings file's sections as JSON, for the platform services that read their own
// section ("ads", "analytics", ...) and validate it themselves. Main thread only.

#include <nlohmann/json.hpp>
#include <string_view>

namespace platform {

class PlatformSettings {
public:
    // The section of that name, or a JSON null when absent (or nothing is installed).
    static const nlohmann::json& Section(std::string_view name);
    // Replaces the settings: a JSON object of sections (anything else installs none).
    static void Install(nlohmann::json settings);
};

}  // namespace platform
