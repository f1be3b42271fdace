/*
 * Registers the class and exposes its label to reflection; the change counter is not registered.
 */
#include "platform/kits/NavigationTarget.h"

namespace platform::kits {

void NavigationTarget::Reflect(ClassBuilder<NavigationTarget>& b) {
    b.Field<&NavigationTarget::label>("label");
}
TB_REGISTER_CLASS(NavigationTarget)

}  // namespace platform::kits
