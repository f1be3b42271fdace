// Templates are the scene layer's assets: the asset database, below it, learns their kind
// here, before main runs.

#include "platform/assets/AssetDatabase.h"
#include "platform/scene/TemplateAsset.h"

namespace platform {

namespace {
const bool registered = [] {
    AssetDatabase::Instance().RegisterLoader(TemplateAsset::StaticKind, &TemplateAsset::LoadAsset,
                                             {"scenes/templates", ".json"});
    return true;
}();
}  // namespace

}  // namespace platform
