#include "platform/navigation/NavMesh.h"

namespace platform {

bool NavMesh::CalculatePath(Vector3, Vector3, int, NavMeshPath& path) {
    path.Clear();
    return false;
}
bool NavMesh::SamplePosition(Vector3, Vector3&, float) {
    return false;
}
bool NavMesh::Rebuild() {
    return false;
}
int NavMesh::BuildCount() {
    return 0;
}
void InstallNavigation(World&) {}

}  // namespace platform
