#pragma once
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <btBulletDynamicsCommon.h>
