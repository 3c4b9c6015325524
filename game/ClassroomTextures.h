// ClassroomTextures: the classroom's own material looks, painted in code and registered with
// the engine's texture table by name: "chalkboard", "paper", "lined_paper", and the single
// pictures "window" (sky, frame and glazing bars) and "screen" (a phone's dark glass). The
// engine paints the generic surfaces (wood, floor tiles, wall, metal, fabric) itself.
#pragma once

namespace game {

// Safe to call more than once; game::RegisterGameTypes() calls it. Call it before the renderer
// starts, so the looks are painted with the others at start-up.
void RegisterClassroomTextures();

}  // namespace game
