#pragma once
// The native DeviceCanvas (swfdump, tests): device fonts found with
// fontconfig and drawn with FreeType; hairlines are left to the rasterizer.
#include <memory>

#include "render/device_canvas.h"

namespace axplayer {

// Null when FreeType or fontconfig cannot start.
std::shared_ptr<DeviceCanvas> MakeFreeTypeCanvas();

} // namespace axplayer
