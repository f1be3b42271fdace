/*
 * Looks at the screen on every second frame and turns what it sees into one decision: answer an
 * overlay, move through the menus, or play the level. BeforeFrame captures the view first, since
 * the later steps read that one picture, and acts through the shared hands. A change of scene name
 * resets the shopper, the level player and the level clocks. An exit code comes back when the last
 * planned level is complete, when a level fails or overruns, or when the wait for progress is too
 * long; PrintSummary then reports from the totals gathered on the way.
 */
#include "app/bot/CampaignBot.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

#include "platform/core/World.h"

namespace bot {

using platform::ScreenElement;

namespace {

// The things in the world the bot looks for, by the tags they are drawn with.
constexpr std::string_view kWatchedTags[] = {"Player", "Vehicle", "Arrow", "Batch"};
// LevelPlayer asks for this name first when it lays out a field, and falls back to the Batch tag.
constexpr std::string_view kWatchedNames[] = {"Soil"};

// Skips to the first digit and reads up to the next non-digit, so "x250 coins" gives 250. Text
// with no digit gives 0, because from_chars leaves the value untouched when it fails.
int FirstNumber(std::string_view text) {
    while (!text.empty() && (text.front() < '0' || text.front() > '9')) text.remove_prefix(1);
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace

// bot_ is built from view_ and hands_, so both must stay declared before it in the class. The wall
// clock for the summary starts here.
CampaignBot::CampaignBot(BotPlan plan, std::shared_ptr<BotInput> source)
    : plan_(plan),
      hands_(std::move(source)),
      bot_(view_, hands_),
      trace_(std::getenv("TILLBROOK_BOT_TRACE") ? stdout : nullptr),
      wallStart_(std::chrono::steady_clock::now()) {
    view_.WatchTags(kWatchedTags);
    view_.WatchNames(kWatchedNames);
    // Lets one test end both kinds of run: for level 5 alone lastLevel becomes 5, and Gameplay
    // stops once playing_ reaches it.
    if (!plan_.campaign) plan_.lastLevel = plan_.level;
}

std::string CampaignBot::LevelName() const {
    return playing_ > 0 ? "level " + std::to_string(playing_) : std::string("menus");
}

// Lets go of the controls and composes the line from the current level and step, so it must be
// called before either changes.
std::optional<int> CampaignBot::Stuck(const std::string& what) {
    hands_.LetGo();
    stuckLine_ =
        "bot stuck: " + LevelName() + ", step \"" + bot_.CurrentStep() + "\": waiting for " + what;
    return kStuckExitCode;
}

std::optional<int> CampaignBot::BeforeFrame(platform::World& world) {
    // Runs on skipped frames too, ahead of the early return. With kFramesPerLook at 2 the first
    // look falls on the second call.
    hands_.BeginFrame();
    // A person looks and decides some thirty times a second; the hands keep what they hold.
    if (++frame_ % kFramesPerLook != 0) return std::nullopt;
    view_.Capture(world);
    trace_.Frame(view_);
    // Level times are differences from the clocks stored here, so they count from the look that
    // first saw the Gameplay scene.
    if (view_.SceneName() != scene_) {
        scene_.assign(view_.SceneName());
        shopper_.Reset();
        bot_.Progress();
        levelChosen_ = false;
        if (scene_ == "Gameplay") {
            level_.Reset();
            levelStartGameTime_ = view_.GameTime();
            levelStartRunTime_ = view_.RealTime();
            levelOver_ = false;
            pausedThisLevel_ = false;
        }
    }
    std::optional<int> exit;
    // An overlay uses up the whole look: neither the menus nor the level act beneath it.
    if (!HandleOverlays()) {
        if (scene_ == "Gameplay")
            exit = Gameplay();
        else
            Menus();
    }
    if (exit) return exit;
    // Checked after acting, so progress made in this very look still counts.
    if (bot_.SinceProgress() > kMaxWaitSeconds) return Stuck(bot_.WaitingFor());
    return std::nullopt;
}

// Whatever lies over the screen comes first: ads, offers, the day's reward, consent.
bool CampaignBot::HandleOverlays() {
    const platform::AdOverlayView& ads = view_.Ads();
    if (ads.fullScreenAd) {
        hands_.LetGo();
        bot_.Step("closing the ad");
        // The button is tapped only once its seconds have run out, and the cooldown spaces
        // repeated taps while the ad is still closing.
        if (ads.closeButton && ads.secondsLeft == 0 && !bot_.CoolingDown()) {
            hands_.Tap(ads.closeArea.Center());
            bot_.CoolDown(0.3);
        }
        bot_.Wait("the ad to close");
        return true;
    }
    if (const ScreenElement* no = bot_.Shown("TopBar/WatchAdPanel/Dialog/NoBtn")) {
        bot_.Step("declining the offer");
        bot_.Tap(no, "TopBar/WatchAdPanel/Dialog/NoBtn");
        return true;
    }
    if (const ScreenElement* agree = bot_.Shown("AgreeBtn")) {
        bot_.Step("agreeing to the consent");
        bot_.Tap(agree, "AgreeBtn");
        return true;
    }
    if (bot_.Shown("DailyReward/Panel")) {
        bot_.Step("claiming the daily reward");
        dailyChecked_ = true;
        if (!dailyDayTapped_) {
            for (const ScreenElement& e : view_.Elements()) {
                if (!e.pressable || !e.interactable || !e.path.starts_with("DailyReward/Panel/Day"))
                    continue;
                // The amount belongs to a child of the day's card, found by the shared path
                // prefix, and is read before the tap that may change the screen.
                int coins = 0;
                for (const ScreenElement& child : view_.Elements())
                    if (child.path.starts_with(e.path) && child.Name() == "Amount")
                        coins = FirstNumber(child.text);
                // The coins are added only when the tap went through; a refused one is tried again
                // at the next look without being counted twice.
                if (bot_.Tap(&e, e.path)) {
                    dailyDayTapped_ = true;
                    dailyCoins_ += coins;
                    std::printf("bot: claimed the daily reward, %d coins\n", coins);
                }
                return true;
            }
            dailyDayTapped_ = true;  // nothing due today
        }
        bot_.TapPath("DailyReward/Panel/CloseBtn");
        return true;
    }
    // Reached only when the reward panel is not shown, which readies the flag for the next time it
    // opens.
    dailyDayTapped_ = false;
    if (const ScreenElement* resume = bot_.Shown("TopBar/TapContinuePanel")) {
        bot_.Step("continuing after the ad");
        hands_.LetGo();
        bot_.Tap(resume, "TopBar/TapContinuePanel");
        return true;
    }
    return false;
}

void CampaignBot::Menus() {
    if (scene_ == "MainMenu") {
        // Once a launch, a look at the day's reward before playing.
        if (!dailyChecked_) {
            bot_.Step("opening the daily reward");
            dailyChecked_ = bot_.TapPath("Canvas/DailyRewardBtn");
            return;
        }
        bot_.Step("pressing PLAY");
        bot_.TapPath("Canvas/PlayBtn");
    } else if (scene_ == "LevelSelection") {
        bot_.Step("choosing the level");
        // The flag is cleared by the scene change, so NEXT is pressed at each look until the
        // selection screen has gone.
        if (levelChosen_) {
            bot_.TapPath("Canvas/NextBtn");
            return;
        }
        // The cards show their numbers once they are laid out.
        int pick = 0;
        std::string card;
        // Going down from 12 makes the first interactable card the highest unlocked one. Each card
        // on the way must already show its own number, or the look ends: a plan for level 9 checks
        // 12, 11, 10 and 9.
        for (int n = 12; n >= 1 && pick == 0; --n) {
            card = "Canvas/LevelsPanel/Level" + std::to_string(n);
            const ScreenElement* e = bot_.Shown(card);
            if (!e || view_.TextIn(*e) != "LEVEL " + std::to_string(n)) {
                bot_.Wait(card, " to show its number");
                return;
            }
            if (plan_.campaign ? e->interactable : n == plan_.level) pick = n;
        }
        if (pick == 0) return;
        card = "Canvas/LevelsPanel/Level" + std::to_string(pick);
        // Recorded only once the tap went through, as playing_ names the level in messages and
        // decides when the run ends.
        if (bot_.TapPath(card)) {
            playing_ = pick;
            levelChosen_ = true;
        }
    } else if (scene_ == "CharacterSelection" || scene_ == "VehicleSelection") {
        bot_.Step(scene_ == "CharacterSelection" ? "choosing the character"
                                                 : "choosing the tractor");
        shopper_.Frame(bot_, purchases_);
    } else {
        bot_.Step("waiting for the next screen");
        bot_.Wait("the next screen");
    }
}

// Returns a value only when the run is over: 0 after the last planned level, the stuck code after
// a failure or overrun.
std::optional<int> CampaignBot::Gameplay() {
    if (levelOver_) {
        bot_.Step("pressing NEXT");
        // As a person does: a moment for the screen to settle (the banner back after the
        // level's ad) before pressing on.
        if (!view_.Ads().banner && view_.RealTime() - levelOverAt_ < kSettleSeconds) {
            bot_.Wait("the banner to come back");
            return std::nullopt;
        }
        bot_.TapPath("HUD/CompletePanel/NextBtn");
        return std::nullopt;
    }
    if (plan_.pauseAt >= 0 && !pausedThisLevel_ &&
        view_.GameTime() - levelStartGameTime_ >= plan_.pauseAt) {
        if (const ScreenElement* pause = bot_.Shown("HUD/HUDCanvas/PauseBtn");
            pause && pause->interactable) {
            bot_.Step("pausing once");
            hands_.LetGo();
            // Takes the tap's own result, so a tap that was refused is tried again at the next
            // look.
            pausedThisLevel_ = bot_.Tap(pause, "HUD/HUDCanvas/PauseBtn");
            return std::nullopt;
        }
    }
    switch (level_.Frame(bot_)) {
        case LevelPlayer::Outcome::Failed:
            return Stuck("the level to be finished, but it failed");
        case LevelPlayer::Outcome::Complete:
            completed_ = playing_;
            std::printf(
                "bot: level %d complete after %.1f s of game time (%.1f s to %.1f s of "
                "the run)\n",
                playing_, view_.GameTime() - levelStartGameTime_, levelStartRunTime_,
                view_.RealTime());
            // Ends the run on the complete panel, without pressing NEXT.
            if (playing_ >= plan_.lastLevel) return 0;
            levelOver_ = true;
            levelOverAt_ = view_.RealTime();
            return std::nullopt;
        case LevelPlayer::Outcome::Playing:
            break;
    }
    const int countdown = level_.Countdown();
    // A countdown of 120 s allows 360 s of game time. While the countdown is still unread it is 0
    // and this limit is off, leaving the one on waiting.
    if (countdown > 0 && view_.GameTime() - levelStartGameTime_ > kCountdownFactor * countdown)
        return Stuck("the level to be finished within 3 x its countdown of " +
                     std::to_string(countdown) + " s (" + bot_.WaitingFor() + ")");
    return std::nullopt;
}

void CampaignBot::PrintSummary(std::FILE* out, const platform::World& world) const {
    int spent = 0;
    for (const Purchase& p : purchases_) {
        std::fprintf(out, "bot: purchase %s %d %d\n", p.screen.c_str(), p.index, p.price);
        spent += p.price;
    }
    std::fprintf(out, "bot: %zu purchases, %d coins spent; daily rewards %d coins\n",
                 purchases_.size(), spent, dailyCoins_);
    const double game = world.Clock().time;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
    // A single-level run turns the level number into a count: level 7 finished prints as 1 level.
    const int levels = plan_.campaign ? completed_ : (completed_ > 0 ? 1 : 0);
    std::fprintf(out,
                 "%s complete: %d level%s, game time %.1f s, wall time %.2f s, %.0f x real "
                 "time\n",
                 plan_.campaign ? "campaign" : "level", levels, levels == 1 ? "" : "s", game, wall,
                 wall > 0 ? game / wall : 0.0);
}

}  // namespace bot
