/*
 * Decides one look's worth of play in a fixed order: read the countdown, check for the end of the
 * level, answer panels, do chores, then move. The first step that acts ends the look, so the bot
 * never steers while a panel or a chore has its attention. Movement prefers an unfinished field,
 * driven along a planned path, and otherwise heads for the navigation target or the nearest arrow.
 * The held chore and the field path last from look to look, so Reset must run before each level.
 */
#include "app/bot/LevelPlayer.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "app/bot/Steering.h"

namespace bot {

using platform::ScreenElement;
using platform::Vector3;
using platform::WorldThing;

namespace {

constexpr std::string_view kHudButtons = "HUD/HUDCanvas/";
// Buttons on the HUD that are no chore.
constexpr std::string_view kNotChores[] = {"PauseBtn",   "HelpBtn",  "RunBtn",
                                           "RespawnBtn", "GetInBtn", "MountBtn"};

// Accepts only direct children of the HUD canvas: "HUD/HUDCanvas/CutBtn" is a chore,
// "HUD/HUDCanvas/Panel/CutBtn" is not.
bool IsChore(const ScreenElement& e) {
    if (!e.pressable || !e.path.starts_with(kHudButtons)) return false;
    const std::string_view name = e.Name();
    if (!name.ends_with("Btn")) return false;
    if (std::string_view(e.path).substr(kHudButtons.size()).find('/') != std::string_view::npos)
        return false;
    for (std::string_view other : kNotChores)
        if (name == other) return false;
    return true;
}

// Reads minutes and seconds around the first colon and skips other characters, so "02:30" gives
// 150. Without a colon the result is 0, which callers take as not read.
int ClockSeconds(std::string_view text) {
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) return 0;
    int minutes = 0, seconds = 0;
    for (char c : text.substr(0, colon))
        if (c >= '0' && c <= '9') minutes = minutes * 10 + (c - '0');
    for (char c : text.substr(colon + 1))
        if (c >= '0' && c <= '9') seconds = seconds * 10 + (c - '0');
    return minutes * 60 + seconds;
}

}  // namespace

void LevelPlayer::Reset() {
    countdown_ = 0;
    chore_.clear();
    plots_.clear();
    fieldPath_.clear();
    fieldCorner_ = routeCorner_ = 0;
    fieldPlanned_ = false;
    fieldPasses_ = 0;
}

// Gives -1 when the element is not shown, which keeps a missing bar apart from an empty one at 0.
float LevelPlayer::FillOf(BotContext& bot, std::string_view path) const {
    const ScreenElement* e = bot.Shown(path);
    return e ? e->fill : -1;
}

LevelPlayer::Outcome LevelPlayer::Frame(BotContext& bot) {
    platform::ScreenView& view = bot.View();
    if (const ScreenElement* time = bot.Shown("HUD/HUDCanvas/Time"))
        countdown_ = std::max(countdown_, ClockSeconds(time->text));
    if (bot.Shown("HUD/FailPanel")) return Outcome::Failed;
    if (bot.Shown("HUD/CompletePanel/NextBtn")) {
        bot.Hands().LetGo();
        return Outcome::Complete;
    }
    (void)view;
    if (AnswerPanels(bot)) return Outcome::Playing;
    if (DoChores(bot)) return Outcome::Playing;
    Move(bot);
    return Outcome::Playing;
}

// Panels that hold the game until pressed.
bool LevelPlayer::AnswerPanels(BotContext& bot) {
    static constexpr std::string_view kPanels[] = {
        "TopBar/TapContinuePanel", "HUD/ObjectivePanel/OkBtn", "HUD/HelpDialog/OkBtn",
        "HUD/PausePanel/ResumeBtn", "HUD/RespawnPanel/RespawnBtn"};
    for (std::string_view path : kPanels)
        if (const ScreenElement* e = bot.Shown(path)) {
            bot.Step("answering the panel");
            bot.Hands().LetGo();
            // The hands have just dropped everything, so the chore must be forgotten too, or
            // DoChores would go on timing a button that is no longer held.
            chore_.clear();
            bot.Tap(e, path);
            return true;
        }
    // These are tapped rather than held, which is why kNotChores lists them, and they are passed
    // over while switched off.
    for (std::string_view path : {std::string_view("GetInBtn"), std::string_view("MountBtn")})
        if (const ScreenElement* e = bot.Shown(path); e && e->interactable) {
            bot.Tap(e, path);
            return true;
        }
    return false;
}

// Holds one chore button across looks and returns true while it is busy, which keeps Move from
// running.
bool LevelPlayer::DoChores(BotContext& bot) {
    const double now = bot.View().RealTime();
    // The fullest progress bar on the HUD stands for the held chore; -1 means none is shown.
    float progress = -1;
    for (const ScreenElement& e : bot.View().Elements())
        if (e.fill >= 0 && e.path.starts_with(kHudButtons) &&
            e.path.find("Progress") != std::string::npos)
            progress = std::max(progress, e.fill);
    if (!chore_.empty()) {
        const ScreenElement* held = bot.Shown(chore_);
        const bool filling = progress > choreFill_ + 1e-4f;
        if (filling) {
            choreFill_ = progress;
            choreFillAt_ = now;
            bot.Progress();
        }
        // Full, gone, switched off, or a button that does its work on release.
        if (!held || !held->interactable || progress >= 0.999f || now - choreFillAt_ > 1.0) {
            bot.Hands().Release();
            chore_.clear();
            bot.CoolDown(0.3);
        }
        return true;
    }
    for (const ScreenElement& e : bot.View().Elements()) {
        if (!IsChore(e) || !e.interactable) continue;
        bot.Step("doing the chore");
        bot.Hands().Walk(0, 0);
        // The vehicle is braked before the press so that it stands still during the chore.
        bot.Hands().Drive(0, 0, 1);
        // Only a hold that went through is remembered; otherwise the next look tries again.
        if (bot.Hold(&e, e.path)) {
            chore_.assign(e.path);
            choreSince_ = choreFillAt_ = now;
            choreFill_ = progress;
        }
        return true;
    }
    return false;
}

// The field as drawn: its plots, or where none is drawn yet (a field still to be sown),
// the furrowed soil they will grow on.
std::span<const WorldThing> LevelPlayer::FieldPlots(BotContext& bot) const {
    const auto soil = bot.View().Named("Soil");
    return soil.empty() ? bot.View().Tagged("Batch") : soil;
}

// Plans a fresh pass from where the vehicle stands, reaching 3 units beyond each lane: plots from
// 0 to 20 give a leg from -3 to 23. The corner goes back to 0 because it indexes the path being
// replaced. False means there are no plots to drive over.
bool LevelPlayer::PlanField(BotContext& bot, const WorldThing& vehicle) {
    plots_.clear();
    for (const WorldThing& plot : FieldPlots(bot))
        plots_.push_back({plot.extentMin, plot.extentMax});
    fieldPath_ = PlanFieldPass(plots_, vehicle.position, vehicle.heading, 3.0f);
    fieldCorner_ = 0;
    fieldPlanned_ = !fieldPath_.empty();
    return fieldPlanned_;
}

void LevelPlayer::Move(BotContext& bot) {
    platform::ScreenView& view = bot.View();
    BotHands& hands = bot.Hands();
    const bool driving = bot.Shown("HUD/RCCCanvas/Gas") != nullptr;
    const bool riding = bot.Shown("RideUp") != nullptr;
    const auto vehicles = view.Tagged("Vehicle");
    const auto players = view.Tagged("Player");
    // Position and heading come from the vehicle while the gas pedal is shown, and from the player
    // otherwise.
    const WorldThing* me = driving ? (vehicles.empty() ? nullptr : &vehicles[0])
                                   : (players.empty() ? nullptr : &players[0]);
    if (!me) {
        hands.LetGo();
        bot.Wait("the player to be shown");
        return;
    }
    // Any real movement counts as progress, so the waiting limit only runs while the bot stands
    // still.
    if (GroundDistance(me->position, lastPosition_) > 0.01f) bot.Progress();
    lastPosition_ = me->position;

    // Field work: the fill shows while the field is worked.
    const float fieldFill = FillOf(bot, "HUD/HUDCanvas/FarmingProgress/Fill");
    // A pass done and the field not full: the guide arrows show what is left, else once more.
    const bool arrowsShown = !view.Tagged("Arrow").empty();
    // The first pass runs whether or not arrows show, and a pass under way is finished. After
    // that, arrows take over and steer through the target code below.
    if (driving && fieldFill >= 0 && fieldFill < 1 && !FieldPlots(bot).empty() &&
        (fieldPasses_ == 0 || fieldPlanned_ || !arrowsShown)) {
        bot.Step("working the field");
        if (!fieldPlanned_ && !PlanField(bot, *me)) return;
        if (fieldPlanned_) {
            const Vector3 aim = PursuitPoint(fieldPath_, me->position, 2.5f, fieldCorner_);
            // Nearness to the end counts only on the last leg, corner 4 or later of a 6-point
            // path; otherwise a vehicle starting near the final point would finish at once.
            const bool last = fieldCorner_ + 2 >= fieldPath_.size();
            if (last && GroundDistance(me->position, fieldPath_.back()) < 2.0f) {
                ++fieldPasses_;
                fieldPlanned_ = false;
                // With no arrows to follow, another pass is planned at once. With arrows, the plan
                // stays unset and control falls through to the target search.
                if (!arrowsShown) PlanField(bot, *me);
            }
            if (fieldPlanned_) {
                const DriveCommand c = SteerVehicle(me->position, me->heading, aim, false);
                hands.Drive(c.throttle, c.steer, c.brake);
                bot.Wait("the field fill to be full");
                return;
            }
        }
    }

    // Where the screen points: the navigation target, else the nearest guide arrow.
    const WorldThing* target = nullptr;
    if (!view.NavigationTargets().empty()) {
        target = &view.NavigationTargets()[0];
    } else {
        float best = 1e30f;
        for (const WorldThing& arrow : view.Tagged("Arrow"))
            if (float d = GroundDistance(arrow.position, me->position); d < best) {
                best = d;
                target = &arrow;
            }
    }
    if (!target) {
        hands.Walk(0, 0);
        hands.Drive(0, 0, 1);
        bot.Wait("somewhere to go (a navigation target or a guide arrow)");
        return;
    }
    bot.Step(driving  ? "driving to the target"
             : riding ? "riding to the target"
                      : "walking to the target");
    bot.Wait("to reach the target");
    Vector3 aim = target->position;
    const auto route = view.LineCorners("RouteLine");
    // The route is followed only if it ends within 3 units of the target, so a line leading
    // elsewhere is ignored. Its corner restarts at 0 each look, unlike the field's.
    if (route.size() >= 2 && GroundDistance(route.back(), target->position) < 3.0f)
        aim = PursuitPoint(route, me->position, driving ? 3.0f : 1.0f, routeCorner_ = 0);
    else
        routeCorner_ = 0;
    if (driving) {
        hands.Walk(0, 0);
        const DriveCommand c = SteerVehicle(me->position, me->heading, aim, false);
        hands.Drive(c.throttle, c.steer, c.brake);
    } else if (riding) {
        const StickCommand c = SteerRider(me->position, me->heading, aim);
        hands.Walk(c.x, c.y);
    } else {
        hands.Drive(0, 0, 0);
        // The stick is worked out against the camera's heading here, while a rider is steered by
        // its own.
        const StickCommand c = SteerWalker(me->position, view.CameraHeading(), aim);
        hands.Walk(c.x, c.y);
    }
}

}  // namespace bot
