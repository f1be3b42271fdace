#pragma once
// Makes the render asset kinds known to the AssetDatabase: "Texture" (PNG/JPEG below
// assets/, e.g. textures/white.png), "Sprite" (sprites/*.png), "Material" (materials/*.json)
// and "Mesh" (meshes/*.json). Runs by itself at start-up; calling it again is harmless.
// Loaded materials are held for the life of the process, so a change made to one in one
// scene is still there in the next even when nothing referred to it in between.

namespace platform {

void RegisterRenderAssets();

}  // namespace platform
