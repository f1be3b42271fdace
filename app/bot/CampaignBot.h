#pragma once
// The campaign bot: plays the game as a person does, from whatever the data folder holds,
// reading only the ScreenView and acting only through its hands (a finger at screen points
// and the input source's axes). Called by the headless run loop before each frame.
//
// Campaign: consent, the day's reward, every ad closed by its close button, optional
// offers declined, PLAY, the highest unlocked level, the dearest character and tractor it
// can afford, the level, NEXT, ... until level 12 is complete. Level N: the same from the
// first scene, playing level N, then stop. Either may press PAUSE once in each level, at a
// given time into it; the pause panel's RESUME is answered as any panel is.
//
// Stuck: a level not finished within three times its countdown of game time, or more than
// 30 s spent waiting for something to appear, ends the run with exit code 3 and one line
// naming the level, the step and what it waited for.

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/bot/BotContext.h"
#include "app/bot/BotHands.h"
#include "app/bot/LevelPlayer.h"
#include "app/bot/ScreenTrace.h"
#include "app/bot/Shopper.h"
#include "platform/input/InputSource.h"
#include "platform/view/ScreenView.h"

namespace platform {
class World;
}

namespace bot {

struct BotPlan {
    bool campaign = true;
    int level = 0;        // the one level to play when not a campaign
    int lastLevel = 12;   // the campaign ends when this one is complete
    double pauseAt = -1;  // seconds into each level to press PAUSE once (below 0: never)
};

class CampaignBot {
public:
    static constexpr int kStuckExitCode = 3;
    static constexpr double kMaxWaitSeconds = 30;
    static constexpr double kCountdownFactor = 3;
    static constexpr double kSettleSeconds = 8;  // the most it waits for the banner before NEXT

    CampaignBot(BotPlan plan, std::shared_ptr<BotInput> source);

    // Before a frame: looks, decides, acts. The exit code once the run is over.
    std::optional<int> BeforeFrame(platform::World& world);
    // The one line saying where it got stuck (empty unless it did).
    const std::string& StuckLine() const { return stuckLine_; }
    // The closing lines: purchases, the reward claimed, the clocks.
    void PrintSummary(std::FILE* out, const platform::World& world) const;

private:
    void Decide();
    bool HandleOverlays();
    void Menus();
    std::optional<int> Gameplay();
    std::optional<int> Stuck(const std::string& what);
    std::string LevelName() const;

    BotPlan plan_;
    platform::ScreenView view_;
    BotHands hands_;
    BotContext bot_;
    ScreenTrace trace_;
    Shopper shopper_;
    LevelPlayer level_;
    std::vector<Purchase> purchases_;
    std::string scene_;
    int playing_ = 0;  // the level chosen last
    int completed_ = 0;
    int dailyCoins_ = 0;
    bool dailyDayTapped_ = false;
    bool dailyChecked_ = false;
    bool levelChosen_ = false;
    double levelStartGameTime_ = -1;
    double levelStartRunTime_ = -1;  // the run's clock, as --screenshot-at counts it
    bool levelOver_ = false;
    double levelOverAt_ = 0;  // the run's clock when the complete panel showed
    bool pausedThisLevel_ = false;
    std::string stuckLine_;
    std::chrono::steady_clock::time_point wallStart_;
    static constexpr int kFramesPerLook = 2;
    long long frame_ = 0;
};

}  // namespace bot
