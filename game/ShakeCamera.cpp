// ShakeCamera: offsets change about shakeFps times a second, each within a hundredth of the
// screen, for setShakeTime seconds of game time; then the viewport is whole again.
#include "game/ShakeCamera.h"

#include "engine/core/Input.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/TypeBuilder.h"
#include "game/KeyBindings.h"

namespace game {

using engine::Input;
using engine::Time;

void ShakeCamera::Awake() { selfCamera = GetComponent<engine::Camera>(); }

void ShakeCamera::Start() { Reset(); }

void ShakeCamera::Reset() {
  fps = shakeFps;
  shakeTime = setShakeTime;
  frameTime = 0.03f;
  shakeDelta = 0.005f;
  isshakeCamera = false;
}

void ShakeCamera::Update() {
  if (Input::GetKeyDown(KeyBindings::Key(GameAction::Shake)))
    isshakeCamera = true;
  else if (!isshakeCamera)
    return;
  if (!(shakeTime > 0)) return;
  shakeTime -= Time::deltaTime;
  if (shakeTime <= 0) {
    if (selfCamera) {
      selfCamera->rect = {0, 0, 1, 1};
      selfCamera->shakeOffset = {0, 0};
    }
    Reset();
    return;
  }
  frameTime += Time::deltaTime;
  if (static_cast<double>(frameTime) > 1.0 / static_cast<double>(fps)) {
    frameTime = 0;
    float r1 = engine::Random::value();
    float r2 = engine::Random::value();
    if (selfCamera) {
      // The whole offset is a shake: a player who asked for less motion sees less of it drawn.
      const engine::Vector2 offset{shakeDelta * (shakeLevel * r1 - 1), shakeDelta * (shakeLevel * r2 - 1)};
      selfCamera->rect = {offset.x, offset.y, 1, 1};
      selfCamera->shakeOffset = offset;
    }
  }
}

void ShakeCamera::Reflect(engine::TypeBuilder<ShakeCamera>& t) {
  t.Field("shakeLevel", &ShakeCamera::shakeLevel)
      .Field("setShakeTime", &ShakeCamera::setShakeTime)
      .Field("shakeFps", &ShakeCamera::shakeFps)
      .Private("isshakeCamera", &ShakeCamera::isshakeCamera)
      .Private("fps", &ShakeCamera::fps)
      .Private("shakeTime", &ShakeCamera::shakeTime)
      .Private("frameTime", &ShakeCamera::frameTime)
      .Private("shakeDelta", &ShakeCamera::shakeDelta)
      .Private("selfCamera", &ShakeCamera::selfCamera)
      .Method("shake", &ShakeCamera::shake);
}

}  // namespace game
