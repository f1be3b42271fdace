/*
 * Works a selection screen in small steps: records the offers, picks a target, walks to it, then
 * presses BUY or SELECT. Each call of Frame makes at most one tap and keeps its place in phase_,
 * so the caller repeats it until it returns true, and Reset starts another visit. Settled decides
 * when an offer may be recorded, and index_ mirrors which offer the screen is on.
 */
#include "app/bot/Shopper.h"

#include <charconv>
#include <cstdio>

namespace bot {

namespace {

// Skips to the first digit and reads the run of digits there, so "x 250" gives 250. Text without
// digits, or a number too large for int, gives 0, because from_chars then leaves value alone.
int Number(std::string_view text) {
    int value = 0;
    while (!text.empty() && (text.front() < '0' || text.front() > '9')) text.remove_prefix(1);
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace

void Shopper::Reset() {
    phase_ = Phase::Tour;
    offers_.clear();
    index_ = count_ = target_ = 0;
    wraps_ = false;
    sameFrames_ = 0;
}

// What the screen shows of the current offer, once its bars have stopped moving.
bool Shopper::Settled(BotContext& bot, Offer& now) {
    const platform::ScreenView& view = bot.View();
    now = {};
    now.owned = view.Find("Canvas/SelectBtn") != nullptr;
    if (const auto* price = view.Find("PriceText")) now.price = Number(price->text);
    if (!now.owned && !view.Find("Canvas/BuyBtn")) return false;
    int bar = 0;
    for (const platform::ScreenElement& e : view.Elements())
        if (e.fill >= 0 && bar < 4 && e.path.find("Bar") != std::string::npos)
            now.figures[bar++] = e.fill;
    // A new reading has to repeat on three further frames; a bar still moving changes a figure and
    // puts the count back to 0.
    sameFrames_ = now == last_ ? sameFrames_ + 1 : 0;
    last_ = now;
    return sameFrames_ >= 3;
}

bool Shopper::Frame(BotContext& bot, std::vector<Purchase>& purchases) {
    if (bot.CoolingDown()) return false;
    Offer now;
    switch (phase_) {
        case Phase::Tour: {
            bot.Wait("the offer's figures to settle");
            if (!Settled(bot, now)) return false;
            if (!offers_.empty() && now == offers_.front() && offers_.size() > 1) {
                // Round again at the first one: the list wraps.
                wraps_ = true;
                count_ = static_cast<int>(offers_.size());
                index_ = 0;
            } else {
                offers_.push_back(now);
                if (const auto* next = bot.Shown("Canvas/NextBtn"); next && offers_.size() < 64) {
                    // Only an accepted tap moves index_, and the count restarts so that the next
                    // offer has to settle by itself.
                    if (bot.Tap(next, "Canvas/NextBtn")) ++index_, sameFrames_ = 0;
                    return false;
                }
                count_ = static_cast<int>(offers_.size());
                index_ = count_ - 1;
            }
            // The dearest affordable one not owned, else the dearest owned.
            const int coins = Number(bot.Shown("CoinsText") ? bot.Shown("CoinsText")->text : "");
            int best = -1, bestOwned = 0;
            // With 500 coins and unowned offers at 300, 450 and 900, best moves from the 300 to
            // the 450 and stays there. Equal prices keep the earlier unowned offer.
            for (int i = 0; i < count_; ++i) {
                const Offer& o = offers_[static_cast<size_t>(i)];
                if (!o.owned && o.price <= coins &&
                    (best < 0 || o.price > offers_[static_cast<size_t>(best)].price))
                    best = i;
                if (o.owned && o.price >= offers_[static_cast<size_t>(bestOwned)].price)
                    bestOwned = i;
            }
            target_ = best >= 0 ? best : bestOwned;
            phase_ = Phase::Go;
            return false;
        }
        case Phase::Go: {
            if (index_ == target_) {
                phase_ = offers_[static_cast<size_t>(target_)].owned ? Phase::Select : Phase::Buy;
                return false;
            }
            const bool forward = wraps_ || target_ > index_;
            const char* button = forward ? "Canvas/NextBtn" : "Canvas/PreviousBtn";
            // Adding count_ keeps a step back from going negative; on a wrapping list of 4, NEXT
            // from index 3 gives (3 + 1 + 4) % 4 = 0.
            if (bot.TapPath(button)) index_ = (index_ + (forward ? 1 : -1) + count_) % count_;
            return false;
        }
        case Phase::Buy:
            if (bot.TapPath("Canvas/BuyBtn")) {
                const Offer& o = offers_[static_cast<size_t>(target_)];
                // Recorded only after the tap is accepted, so frames that retry add no second
                // purchase.
                purchases.push_back({std::string(bot.View().SceneName()), target_ + 1, o.price});
                std::printf("bot: bought %s offer %d for %d coins\n",
                            purchases.back().screen.c_str(), target_ + 1, o.price);
                phase_ = Phase::Select;
            }
            return false;
        case Phase::Select:
            if (bot.TapPath("Canvas/SelectBtn")) {
                phase_ = Phase::Done;
                return true;
            }
            return false;
        case Phase::Done:
            return true;
    }
    return false;
}

}  // namespace bot
