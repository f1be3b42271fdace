#pragma once
// A small rotating icon that advertises the maker's other apps; tapping it opens the shown
// app's store page. Lives with its scene and fetches the list and the icons each time the
// scene is created. Must not sit inside ParentObject: hiding the holder would stop the
// downloads.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "plugins/crosspromo/CrossPromotion.h"
#include "plugins/crosspromo/CrossPromotionData.h"

namespace platform {
class Image;
}

namespace Halvo::CrossPromoPlugin {

class HalvoCrossPromotion : public platform::Component {
    TB_CLASS(HalvoCrossPromotion, platform::Component)

    static platform::Handle<HalvoCrossPromotion> Instance;

    // The icon's holder: active while an icon is shown.
    platform::Handle<platform::SceneObject> ParentObject;
    // Displays the current icon.
    platform::Handle<platform::Image> IconPic;
    // Seconds before the icon comes back after HideIcon.
    float Delay = 30.0f;
    // Seconds between icon changes.
    float Interval = 5.0f;

    void Awake() override;

    // (Re)fetches the list and the icons; the icon stays hidden until they are in.
    void Download();
    // Hides the icon and brings it back, at the next icon, after Delay seconds.
    void HideIcon();
    // Opens the store page of the app whose icon is shown.
    void IconClicked();

    // The list URL: file host base + "Morvelkit/File-Hosting/CrossPromotion/<package>.json".
    static std::string ListUrl();

    const std::vector<CrossPromotionUnit>& Units() const { return units; }
    const CrossPromotionData& Data() const { return crossPromotionData; }
    // The list or its icons are still being fetched.
    bool IsDownloading() const {
        return IsRoutineRunning(listRoutine) || IsRoutineRunning(iconRoutine);
    }
    // An icon is being decoded for its coming turn.
    bool IsPreparing() const { return IsRoutineRunning(prepareRoutine); }
    int IconIndex() const { return iconIndex; }

private:
    platform::Routine DownloadDataTimed();
    platform::Routine DownloadIcons(std::string listUrl);
    platform::Routine PrepareIconTimed(size_t index);
    void ShowCrossPromotionIcon();
    void ChangeIcon();
    size_t NextIndex() const;

    std::vector<CrossPromotionUnit> units;
    CrossPromotionData crossPromotionData;
    int iconIndex = -1;
    platform::RoutineHandle listRoutine;
    platform::RoutineHandle iconRoutine;
    platform::RoutineHandle prepareRoutine;
    // The downloaded bytes of each icon in GameIcons, and their total.
    std::vector<std::shared_ptr<const std::string>> iconBytes;
    size_t keptBytes = 0;
    bool changePending = false;  // a change waits for its icon's decode
};

}  // namespace Halvo::CrossPromoPlugin
