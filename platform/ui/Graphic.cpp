/*
 * Registers the tint and the pointer flag that visible elements share.
 */
#include "platform/ui/Graphic.h"

namespace platform {

void Graphic::Reflect(ClassBuilder<Graphic>& b) {
    b.Field<&Graphic::color>("color").Field<&Graphic::raycastTarget>("raycastTarget");
}
TB_REGISTER_CLASS(Graphic)

}  // namespace platform
