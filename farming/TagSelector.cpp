/*
 * Only binds the flag by name for scene data.
 */
#include "farming/TagSelector.h"

void TagSelector::Reflect(platform::ClassBuilder<TagSelector>& b) {
    b.Field<&TagSelector::UseDefaultTagFieldDrawer>("UseDefaultTagFieldDrawer");
}
TB_REGISTER_CLASS(TagSelector)
