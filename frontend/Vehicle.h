#pragma once
// One tractor of the vehicle screen, set in the scene.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Reflect.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"

struct Vehicle {
    TB_RECORD(Vehicle)

    std::string Name;                       // shown while browsed
    std::shared_ptr<platform::Mesh> Model;  // the tractor's own shape, shown and driven
    std::vector<std::shared_ptr<platform::Texture>> VehicleTextures;  // paint variants
    float HorsePower = 0;  // figures, 0..100, one bar each
    float Engine = 0;
    float Speed = 0;
    float Steering = 0;
    int Price = 0;        // coins
    int VideosCount = 3;  // completed rewarded ads that open the tractor
};
