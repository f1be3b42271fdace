/*
 * Binds the mesh member to its scene field name and registers the class.
 */
#include "platform/render/MeshFilter.h"

namespace platform {

void MeshFilter::Reflect(ClassBuilder<MeshFilter>& b) {
    b.Field<&MeshFilter::mesh>("mesh");
}
TB_REGISTER_CLASS(MeshFilter)

}  // namespace platform
