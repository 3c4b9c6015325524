// ShakeCamera: shakes the picture by jittering the camera's viewport rectangle for a while.
// Added to the exam camera at scene start; the caught sequence and key F3 start a shake.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/ReflectFwd.h"
#include "engine/render/Camera.h"

namespace game {

class ShakeCamera : public engine::Behaviour {
 public:
  float shakeLevel = 3;
  float setShakeTime = 2;
  float shakeFps = 30;

  // Starts a shake; a shake under way is not lengthened.
  void shake() { isshakeCamera = true; }

  void Awake() override;
  void Start() override;
  void Update() override;

  static void Reflect(engine::TypeBuilder<ShakeCamera>& t);

 private:
  void Reset();

  bool isshakeCamera = false;
  float fps = 0;
  float shakeTime = 0;
  float frameTime = 0;
  float shakeDelta = 0.005f;
  engine::Ref<engine::Camera> selfCamera;
};

}  // namespace game
