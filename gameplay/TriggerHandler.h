#pragma once
// A trigger volume that runs event lists when a collider carrying one of its tags enters,
// stays in (every physics step) or leaves it. One contact runs its list once, however many
// tags match. Derived triggers override the contact handlers they need and may call these
// for the plain behaviour (the batch trigger overrides enter only).

#include <string>
#include <vector>

#include "gameplay/GameplayEvent.h"
#include "platform/core/Component.h"

class TriggerHandler : public platform::Component {
    TB_CLASS(TriggerHandler, platform::Component)

    std::vector<std::string> CompareTags;
    std::vector<GameplayEvent> TriggerEnterEvents;
    std::vector<GameplayEvent> TriggerStayEvents;
    std::vector<GameplayEvent> TriggerExitEvents;

    // Contact handlers, in the order enter, leave, stay.
    void OnTriggerEnter(platform::Collider& other) override;
    void OnTriggerExit(platform::Collider& other) override;
    void OnTriggerStay(platform::Collider& other) override;

protected:
    // True when the collider's object carries one of CompareTags (exact comparison).
    bool Matches(const platform::Collider& other) const;
    // Hands `events` to the event runner when `other` matches.
    void RunOnMatch(const platform::Collider& other, const std::vector<GameplayEvent>& events);
};
