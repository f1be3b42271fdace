#pragma once
// Marks a tag list (a trigger's CompareTags) for the scene editor, which then offers the
// tags from a picker. Nothing happens at play.

#include "platform/core/Component.h"

class TagSelector : public platform::Component {
    TB_CLASS(TagSelector, platform::Component)

    bool UseDefaultTagFieldDrawer = false;
};
