#pragma once
// The character and tractor screens: looks at every offer (NEXT until the first one shows
// again or NEXT goes away), reading each price, whether it is owned and its figures; then
// buys the dearest one the coins shown pay for and selects it, or selects the dearest one
// already owned.

#include <string>
#include <vector>

#include "app/bot/BotContext.h"

namespace bot {

struct Purchase {
    std::string screen;  // "CharacterSelection"
    int index = 0;       // 1-based, as the list is shown
    int price = 0;
};

class Shopper {
public:
    // A fresh visit of a selection screen.
    void Reset();
    // One frame on the screen; true once SELECT has been pressed.
    bool Frame(BotContext& bot, std::vector<Purchase>& purchases);

private:
    struct Offer {
        bool owned = false;
        int price = 0;
        float figures[4] = {};
        bool operator==(const Offer&) const = default;
    };
    bool Settled(BotContext& bot, Offer& now);

    enum class Phase { Tour, Go, Buy, Select, Done } phase_ = Phase::Tour;
    std::vector<Offer> offers_;
    int index_ = 0;
    int count_ = 0;
    bool wraps_ = false;
    int target_ = 0;
    Offer last_;
    int sameFrames_ = 0;
};

}  // namespace bot
