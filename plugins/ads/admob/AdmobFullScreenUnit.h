#pragma once
// What the four full-screen units of the Admob network share: the ids of their kind and the
// rotation through them (each load moves to the next id, wrapping), and the rewarded kinds'
// show.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/sdk/admob/AdmobSdk.h"

namespace Halvo::AdPlugin::GoogleAdmob {

class AdmobFullScreenUnit : public platform::Component {
    TB_CLASS(AdmobFullScreenUnit, platform::Component)

    const std::vector<std::string>& Ids() const { return ids; }
    // Index of the id the latest load used; -1 before the first.
    int CurrentIndex() const { return currentIndex; }

protected:
    // Keeps the ids, moves to the next one and returns it; null when there are none.
    const std::string* NextId(std::vector<std::string> newIds);

    // Shows a rewarded kind: the reward runs the unit's success callback, a close without the
    // reward (closed early) its failure callback, as on the other network. Both are read when
    // they come, so they reach the latest caller even after a reload released the ad.
    template <class Ad, class Unit>
    static void ShowForReward(Ad& ad, Unit* unit, std::function<void()> Unit::*success,
                              std::function<void()> Unit::*failure) {
        platform::Handle<Unit> self = unit;
        auto earned = std::make_shared<bool>(false);
        ad.OnAdFullScreenContentClosed = [self, failure, earned] {
            if (*earned) return;
            if (Unit* u = self.Get())
                if (auto callback = u->*failure) callback();
        };
        ad.Show([self, success, earned](platform::admob::Reward) {
            *earned = true;
            if (Unit* u = self.Get())
                if (auto callback = u->*success) callback();
        });
    }

    std::vector<std::string> ids;
    int currentIndex = -1;
};

}  // namespace Halvo::AdPlugin::GoogleAdmob
