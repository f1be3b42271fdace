#include "plugins/crosspromo/HalvoCrossPromotion.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/assets/TextResources.h"
#include "platform/core/Paths.h"
#include "platform/core/SingleInstance.h"
#include "platform/device/Device.h"
#include "platform/device/FileHost.h"
#include "platform/json/JsonRecords.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/Image.h"
#include "plugins/crosspromo/IconAddress.h"
#include "plugins/crosspromo/IconDecoder.h"

namespace Halvo::CrossPromoPlugin {

namespace {
// More apps than any rotation shows: a list beyond this is cut, so a broken document cannot
// start an endless run of downloads.
constexpr size_t kMaxUnits = 64;
constexpr float kPixelsPerUnit = 10.0f;
// The icons' bytes are kept, to decode each again when its turn comes; past this total a
// further icon is left out, like one that failed to download.
constexpr size_t kMaxKeptBytes = size_t{32} << 20;

std::shared_ptr<platform::Sprite> WholeSprite(const std::shared_ptr<platform::Texture>& texture) {
    if (!texture || texture->Width() <= 0) return nullptr;
    const platform::SpriteRect whole{0, 0, static_cast<float>(texture->Width()),
                                     static_cast<float>(texture->Height())};
    return platform::Sprite::Create(texture, whole, {0, 0}, kPixelsPerUnit);
}

// The packaged list's icons come with the package, so the icon shows without a network: a
// relative address there names a file below assets/resources/CrossPromotion/.
std::optional<std::string> ReadPackagedIcon(std::string_view reference) {
    const std::filesystem::path relative(reference);
    if (reference.empty() || reference.find(':') != std::string_view::npos ||
        relative.is_absolute())
        return std::nullopt;
    for (const auto& part : relative)
        if (part == "..") return std::nullopt;
    const auto file = platform::PackageRoot() / "assets/resources/CrossPromotion" / relative;
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (error || size > platform::HttpRequest::kMaxImageBytes) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::string bytes(size, '\0');
    if (!in.read(bytes.data(), static_cast<std::streamsize>(size))) return std::nullopt;
    return bytes;
}

bool HasScheme(std::string_view address) {
    const size_t colon = address.find(':');
    return colon != std::string_view::npos && address.find('/') > colon;
}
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
    StopRoutine(prepareRoutine);
    crossPromotionData = CrossPromotionData{};
    iconBytes.clear();
    keptBytes = 0;
    changePending = false;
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
    const bool packaged = !text;
    if (packaged) text = platform::LoadText("CrossPromotion");
    CrossPromotion list;
    if (!text || !platform::JsonRecords::FromJson(*text, list)) co_return;
    units = std::move(list.CrossPromotionUnits);
    if (units.size() > kMaxUnits) units.resize(kMaxUnits);
    iconRoutine = StartRoutine(DownloadIcons(packaged ? std::string() : url));
}

// Each icon is checked by decoding it off the frame; only the first two (the first shown and
// the next) keep their pixels, the others are decoded again when their turn comes. An empty
// `listUrl` is the packaged list: its relative addresses are read from the package.
platform::Routine HalvoCrossPromotion::DownloadIcons(std::string listUrl) {
    for (size_t i = 0; i < units.size(); ++i) {
        const CrossPromotionUnit unit = units[i];
        std::optional<std::string> fetched;
        if (listUrl.empty() && !HasScheme(unit.IconUrl)) {
            fetched = ReadPackagedIcon(unit.IconUrl);
        } else {
            const auto request = platform::HttpRequest::Get(ResolveAddress(listUrl, unit.IconUrl),
                                                            platform::HttpBodyKind::Bytes);
            co_await *request;
            if (request->Result() == platform::HttpResult::Success) fetched = request->Text();
        }
        if (!fetched) continue;
        const std::string& body = *fetched;
        const std::span<const uint8_t> header(reinterpret_cast<const uint8_t*>(body.data()),
                                              body.size());
        if (!IconDecoder::FitsBound(header) || keptBytes + body.size() > kMaxKeptBytes) continue;
        auto bytes = std::make_shared<const std::string>(body);
        const bool keep = crossPromotionData.GameIcons.size() < 2;
        const auto decode = IconDecoder::Start(bytes, keep);
        co_await platform::NextFrame{};
        decode->Settle();
        co_await *decode;
        if (!decode->Ok()) continue;
        std::shared_ptr<platform::Sprite> sprite;
        if (keep && !(sprite = WholeSprite(decode->Texture()))) continue;
        keptBytes += bytes->size();
        crossPromotionData.GameIcons.push_back(std::move(sprite));
        crossPromotionData.GameUrls.push_back(unit.GameUrl);
        iconBytes.push_back(std::move(bytes));
    }
    if (!crossPromotionData.GameIcons.empty()) ShowCrossPromotionIcon();
}

// Decodes icon `index` again for its coming turn; a change that found it not ready yet
// happens once it is.
platform::Routine HalvoCrossPromotion::PrepareIconTimed(size_t index) {
    const auto decode = IconDecoder::Start(iconBytes[index], true);
    co_await platform::NextFrame{};
    decode->Settle();
    co_await *decode;
    auto& icons = crossPromotionData.GameIcons;
    if (index >= icons.size()) co_return;
    if (decode->Ok()) icons[index] = WholeSprite(decode->Texture());
    if (changePending && icons[index]) {
        changePending = false;
        ChangeIcon();
    }
}

size_t HalvoCrossPromotion::NextIndex() const {
    const int count = static_cast<int>(crossPromotionData.GameIcons.size());
    const int next = iconIndex + 1;
    return static_cast<size_t>(next < 0 || next >= count ? 0 : next);
}

void HalvoCrossPromotion::ShowCrossPromotionIcon() {
    CancelInvoke("ChangeIcon");
    InvokeRepeating("ChangeIcon", 0.0f, Interval);
}

void HalvoCrossPromotion::ChangeIcon() {
    auto& icons = crossPromotionData.GameIcons;
    if (icons.empty()) return;
    const size_t next = NextIndex();
    if (!icons[next]) {  // still being decoded: the change waits for it
        changePending = true;
        if (!IsRoutineRunning(prepareRoutine))
            prepareRoutine = StartRoutine(PrepareIconTimed(next));
        return;
    }
    if (platform::SceneObject* parent = ParentObject.Get()) parent->SetActive(true);
    iconIndex = static_cast<int>(next);
    if (platform::Image* pic = IconPic.Get()) pic->SetSprite(icons[next]);
    // Only the shown icon and the next keep their pixels.
    const size_t following = NextIndex();
    for (size_t i = 0; i < icons.size(); ++i)
        if (i != next && i != following) icons[i].reset();
    if (!icons[following] && !IsRoutineRunning(prepareRoutine))
        prepareRoutine = StartRoutine(PrepareIconTimed(following));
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
