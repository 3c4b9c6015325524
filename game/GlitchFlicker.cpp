// GlitchFlicker: frame-by-frame drop-outs and false-colour flashes while glitching.
#include "game/GlitchFlicker.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/TypeBuilder.h"
#include "game/AnomalyTrigger.h"

namespace game {

namespace {
// Red, cyan and white; the modulo in Update must match the number of entries.
const engine::Color kFlashColours[] = {{1.0f, 0.1f, 0.2f, 1}, {0.1f, 1.0f, 0.9f, 1}, {1, 1, 1, 1}};
}

// Remembers the emissive colour of each renderer in the subtree as it is now. Renderers added
// later are not in the list and do not flicker.
void GlitchFlicker::Start() {
  trigger = GetComponent<AnomalyTrigger>();
  if (!trigger) engine::Log::Error("GlitchFlicker on '{}': the object has no AnomalyTrigger", gameObject().path());
  gameObject().ForEachInSubtree([this](engine::GameObject& o) {
    for (engine::MeshRenderer* r : o.GetComponents<engine::MeshRenderer>()) looks.push_back({r, r->emissive});
  });
}

void GlitchFlicker::Update() {
  // Drawn at the share of motion the player asked for; `strength` keeps its value.
  const float drawn = strength * engine::RenderSettings::drawnMotion();
  // Restore runs once, on the first frame after the glitch ends or the drawn strength falls to 0.
  if (!trigger || !trigger->glitching() || !(drawn > 0)) {
    if (flickering) Restore();
    return;
  }
  flickering = true;
  // With dropOut 0.3 and drawn 0.5, about 15 in 100 frames are hidden.
  const bool hidden = noise.Unit() < dropOut * drawn;
  const engine::Color& colour = kFlashColours[noise.Next() % 3];
  const bool flashing = noise.Unit() < 0.5;
  for (const Look& look : looks) {
    look.renderer->SetEnabled(!hidden);
    // Blends from the remembered colour, not the current one, so flashes do not build up over
    // frames.
    look.renderer->emissive = flashing ? engine::math::Lerp(look.emissive, colour, flash * drawn) : look.emissive;
  }
}

// Update no longer runs once disabled, so a hidden or flashing frame would otherwise stay.
void GlitchFlicker::OnDisable() {
  if (flickering) Restore();
}

void GlitchFlicker::Restore() {
  flickering = false;
  for (const Look& look : looks) {
    look.renderer->SetEnabled(true);
    look.renderer->emissive = look.emissive;
  }
}

void GlitchFlicker::Reflect(engine::TypeBuilder<GlitchFlicker>& t) {
  t.Field("dropOut", &GlitchFlicker::dropOut).Field("flash", &GlitchFlicker::flash).Field("strength", &GlitchFlicker::strength);
}

}  // namespace game
