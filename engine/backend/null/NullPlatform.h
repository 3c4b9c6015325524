// NullPlatform: the platform of headless runs and tests.
#pragma once

#include "engine/core/Platform.h"

#include <memory>

namespace engine {

// No window, no events, no pictures; the Screen size is the one it is made with.
std::unique_ptr<Platform> CreateNullPlatform();

}  // namespace engine
