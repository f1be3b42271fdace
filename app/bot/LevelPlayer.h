#pragma once
// Plays one level from the gameplay screen: answers the panels that ask for a press (the
// objective, the help, the tap to continue after the gameplay ad), does the chores whose
// buttons show (holding each until its fill is full, or striking it again each time it
// comes back), and otherwise goes where the screen points: the field's plots in a planned
// pattern while the field fill shows, else the navigation target or the nearest guide
// arrow, along the route line when one is drawn, walking, riding or driving by whichever
// controls are on screen.

#include <span>
#include <string>
#include <vector>

#include "app/bot/BotContext.h"
#include "app/bot/FieldPlan.h"

namespace bot {

class LevelPlayer {
public:
    enum class Outcome { Playing, Complete, Failed };

    void Reset();
    Outcome Frame(BotContext& bot);
    // The countdown shown when the level began, seconds (0 until read).
    int Countdown() const { return countdown_; }

private:
    bool AnswerPanels(BotContext& bot);
    bool DoChores(BotContext& bot);
    void Move(BotContext& bot);
    bool PlanField(BotContext& bot, const platform::WorldThing& vehicle);
    std::span<const platform::WorldThing> FieldPlots(BotContext& bot) const;
    float FillOf(BotContext& bot, std::string_view path) const;

    int countdown_ = 0;
    // The chore held now, and since when; when it stopped filling.
    std::string chore_;
    double choreSince_ = 0;
    float choreFill_ = -1;
    double choreFillAt_ = 0;
    // The field pass being driven, and the plots' first look.
    std::vector<PlotBox> plots_;
    std::vector<platform::Vector3> fieldPath_;
    size_t fieldCorner_ = 0;
    size_t routeCorner_ = 0;
    bool fieldPlanned_ = false;
    int fieldPasses_ = 0;
    platform::Vector3 lastPosition_;
};

}  // namespace bot
