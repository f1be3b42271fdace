#pragma once
// The showroom turntable of the selection screens: turns its object slowly about the world
// vertical, `DegreesPerSecond` of game time, so the shown farmer or tractor is seen from every
// side; a swipe on the screen's track pad turns the same object on top of it.

#include "platform/core/Component.h"

class Turntable : public platform::Component {
    TB_CLASS(Turntable, platform::Component)

    float DegreesPerSecond = 12;

    void Update() override;
};
