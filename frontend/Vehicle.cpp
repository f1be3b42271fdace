/*
 * Ties the tractor record's fields to string names for reflection. The strings stand apart from
 * the members, so renaming a member leaves its string unchanged.
 */
#include "frontend/Vehicle.h"

void Vehicle::Reflect(platform::RecordBuilder<Vehicle>& b) {
    b.Field<&Vehicle::Name>("Name")
        .Field<&Vehicle::Model>("Model")
        .Field<&Vehicle::VehicleTextures>("VehicleTextures")
        .Field<&Vehicle::HorsePower>("HorsePower")
        .Field<&Vehicle::Engine>("Engine")
        .Field<&Vehicle::Speed>("Speed")
        .Field<&Vehicle::Steering>("Steering")
        .Field<&Vehicle::Price>("Price")
        .Field<&Vehicle::VideosCount>("VideosCount");
}
