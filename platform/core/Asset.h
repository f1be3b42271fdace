#pragma once
// Base of every shared asset (clips, materials, textures, templates, ...). Assets are
// loaded once and live for the process unless nothing holds them when unused assets
// are released.

#include <memory>
#include <string>

namespace platform {

class Asset {
public:
    virtual ~Asset() = default;
    // The kind the scene data names in an asset reference ("AudioClip", "Template", ...).
    virtual const char* Kind() const = 0;
    // The name the asset was loaded under (its path below assets/, or a template's name).
    const std::string& AssetName() const { return assetName_; }
    void AssetName(std::string name) { assetName_ = std::move(name); }

private:
    std::string assetName_;
};

}  // namespace platform
