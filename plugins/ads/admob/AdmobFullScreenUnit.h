#pragma once
// What the four full-screen units of the Admob network share: the ids of their kind and the
// rotation through them. Each load moves to the next id, wrapping.

#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace Halvo::AdPlugin::GoogleAdmob {

class AdmobFullScreenUnit : public platform::Component {
    TB_CLASS(AdmobFullScreenUnit, platform::Component)

    const std::vector<std::string>& Ids() const { return ids; }
    // Index of the id the latest load used; -1 before the first.
    int CurrentIndex() const { return currentIndex; }

protected:
    // Keeps the ids, moves to the next one and returns it; null when there are none.
    const std::string* NextId(std::vector<std::string> newIds);

    std::vector<std::string> ids;
    int currentIndex = -1;
};

}  // namespace Halvo::AdPlugin::GoogleAdmob
