/*
 * Guards the bot's presses. Tap and Hold reach the hands only when Ready finds the element shown,
 * switched on and uncovered; otherwise Ready leaves a note through Wait. A press that goes through
 * restarts the stuck timer.
 */
#include "app/bot/BotContext.h"

namespace bot {

namespace {
bool Ready(BotContext& bot, const platform::ScreenElement* element, std::string_view what) {
    if (!element) {
        bot.Wait(what, " to appear");
        return false;
    }
    if (!element->interactable) {
        bot.Wait(what, " to be switched on");
        return false;
    }
    if (std::string cover = bot.View().CoveredBy(*element); !cover.empty()) {
        bot.Wait(what, cover == "nothing" ? std::string(" to take presses")
                                          : " (covered by " + cover + ")");
        return false;
    }
    return true;
}
}  // namespace

void BotContext::Wait(std::string_view what, std::string_view detail) {
    waitingFor_.assign(what);
    waitingFor_.append(detail);
}

bool BotContext::Tap(const platform::ScreenElement* element, std::string_view what) {
    // During the pause this returns before Ready, so the earlier waiting note stays.
    if (CoolingDown() || !Ready(*this, element, what)) return false;
    hands_.Tap(element->area.Center());
    Progress();
    // Holds back taps and holds alike, about 18 frames at 60 a second.
    CoolDown(0.3);
    return true;
}

bool BotContext::Hold(const platform::ScreenElement* element, std::string_view what) {
    if (CoolingDown() || !Ready(*this, element, what)) return false;
    hands_.Hold(element->area.Center());
    Progress();
    return true;
}

}  // namespace bot
