#include "plugins/crosspromo/HalvoCrossPromotion.h"

#include <memory>
#include <optional>
#include <utility>

#include "platform/assets/TextResources.h"
#include "platform/core/SingleInstance.h"
#include "platform/device/Device.h"
#include "platform/device/FileHost.h"
#include "platform/json/JsonRecords.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/Image.h"
#include "plugins/crosspromo/IconAddress.h"

namespace Halvo::CrossPromoPlugin {

namespace {
// More apps than any rotation shows: a list beyond this is cut, so a broken document cannot
// start an endless run of downloads.
constexpr size_t kMaxUnits = 64;
constexpr float kPixelsPerUnit = 10.0f;
}  // namespace

void CrossPromotionUnit::Reflect(platform::RecordBuilder<CrossPromotionUnit>& b) {
    b.Field<&CrossPromotionUnit::GameUrl>("GameUrl").Field<&CrossPromotionUnit::IconUrl>("IconUrl");
}

void CrossPromotion::Reflect(platform::RecordBuilder<CrossPromotion>& b) {
    b.Field<&CrossPromotion::CrossPromotionUnits>("CrossPromotionUnits");
}

platform::Handle<HalvoCrossPromotion> HalvoCrossPromotion::Instance;

void HalvoCrossPromotion::Reflect(platform::ClassBuilder<HalvoCrossPromotion>& b) {
    b.Field<&HalvoCrossPromotion::ParentObject>("ParentObject")
        .Field<&HalvoCrossPromotion::IconPic>("IconPic")
        .Field<&HalvoCrossPromotion::Delay>("Delay")
        .Field<&HalvoCrossPromotion::Interval>("Interval")
        .Method<&HalvoCrossPromotion::Download>("Download")
        .Method<&HalvoCrossPromotion::HideIcon>("HideIcon")
        .Method<&HalvoCrossPromotion::IconClicked>("IconClicked")
        .Method<&HalvoCrossPromotion::ShowCrossPromotionIcon>("ShowCrossPromotionIcon")
        .Method<&HalvoCrossPromotion::ChangeIcon>("ChangeIcon");
}
TB_REGISTER_CLASS(HalvoCrossPromotion)

void HalvoCrossPromotion::Awake() {
    platform::RegisterSingleInstance(Instance, this);
    Download();
}

std::string HalvoCrossPromotion::ListUrl() {
    const std::string base = platform::FileHost::BaseUrl();
    const std::string_view package = platform::Device::PackageIdentifier();
    if (base.empty() || !platform::Device::IsValidPackageIdentifier(package)) return {};
    return base + "Morvelkit/File-Hosting/CrossPromotion/" + std::string(package) + ".json";
}

void HalvoCrossPromotion::Download() {
    if (platform::SceneObject* parent = ParentObject.Get()) parent->SetActive(false);
    // A fetch already under way would fill the new record with the old list.
    StopRoutine(listRoutine);
    StopRoutine(iconRoutine);
    CancelInvoke("ChangeIcon");
    CancelInvoke("ShowCrossPromotionIcon");
    crossPromotionData = CrossPromotionData{};
    listRoutine = StartRoutine(DownloadDataTimed());
}

platform::Routine HalvoCrossPromotion::DownloadDataTimed() {
    const std::string url = ListUrl();
    std::optional<std::string> text;
    if (!url.empty()) {
        const auto request = platform::HttpRequest::Get(url);
        co_await *request;
        if (request->Result() == platform::HttpResult::Success) text = request->Text();
    }
    // A failed fetch falls back to the packaged copy; a text that is no list stops the plugin
    // for this scene, and the icon stays hidden.
    if (!text) text = platform::LoadText("CrossPromotion");
    CrossPromotion list;
    if (!text || !platform::JsonRecords::FromJson(*text, list)) co_return;
    units = std::move(list.CrossPromotionUnits);
    if (units.size() > kMaxUnits) units.resize(kMaxUnits);
    iconRoutine = StartRoutine(DownloadIcons(url));
}

platform::Routine HalvoCrossPromotion::DownloadIcons(std::string listUrl) {
    for (size_t i = 0; i < units.size(); ++i) {
        const CrossPromotionUnit unit = units[i];
        const auto request = platform::HttpRequest::Get(ResolveAddress(listUrl, unit.IconUrl),
                                                        platform::HttpBodyKind::Image);
        co_await *request;
        if (request->Result() != platform::HttpResult::Success) continue;
        const std::shared_ptr<platform::Texture> texture = request->GetTexture();
        if (!texture) continue;
        const platform::SpriteRect whole{0, 0, static_cast<float>(texture->Width()),
                                         static_cast<float>(texture->Height())};
        auto sprite = platform::Sprite::Create(texture, whole, {0, 0}, kPixelsPerUnit);
        if (!sprite || !sprite->Texture() || sprite->Texture()->Width() <= 0) continue;
        crossPromotionData.GameIcons.push_back(std::move(sprite));
        crossPromotionData.GameUrls.push_back(unit.GameUrl);
    }
    if (!crossPromotionData.GameIcons.empty()) ShowCrossPromotionIcon();
}

void HalvoCrossPromotion::ShowCrossPromotionIcon() {
    CancelInvoke("ChangeIcon");
    InvokeRepeating("ChangeIcon", 0.0f, Interval);
}

void HalvoCrossPromotion::ChangeIcon() {
    const auto& icons = crossPromotionData.GameIcons;
    if (icons.empty()) return;
    if (platform::SceneObject* parent = ParentObject.Get()) parent->SetActive(true);
    ++iconIndex;
    if (iconIndex < 0 || iconIndex >= static_cast<int>(icons.size())) iconIndex = 0;
    if (platform::Image* pic = IconPic.Get()) pic->SetSprite(icons[static_cast<size_t>(iconIndex)]);
}

void HalvoCrossPromotion::HideIcon() {
    CancelInvoke("ChangeIcon");
    if (platform::SceneObject* parent = ParentObject.Get()) parent->SetActive(false);
    Invoke("ShowCrossPromotionIcon", Delay);
}

void HalvoCrossPromotion::IconClicked() {
    const auto& urls = crossPromotionData.GameUrls;
    if (iconIndex < 0 || iconIndex >= static_cast<int>(urls.size())) return;
    platform::Device::OpenURL(urls[static_cast<size_t>(iconIndex)]);
}

}  // namespace Halvo::CrossPromoPlugin
