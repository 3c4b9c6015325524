// FoundOutTrigger: the caught meter on the zone "NearTeacher" around the player's desk. The
// teacher's collider in the zone finds out a player who is not looking at the sheet; a found
// out player is counted down while the warning effects (vignette, chromatic aberration) ease
// in as the teacher comes near, and caught when the count runs out.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/ReflectFwd.h"

namespace engine {
class Volume;
}

namespace game {

class FoundOutTrigger : public engine::Behaviour {
 public:
  // Authored with the scene.
  engine::Ref<engine::Volume> volume;
  float lerpSpeed = 1.5f;
  float foundOutTime = 1;
  bool openGM = false;

  void Start() override;
  void Update() override;
  void OnTriggerStay(engine::Collider& other) override;

  float CheckDis() const;
  void GameOver();
  void ResetProcess();

  static void Reflect(engine::TypeBuilder<FoundOutTrigger>& t);

 private:
  // The volume whose vignette and chromatic aberration the meter drives; null when its
  // profile lacks the setting.
  engine::Ref<engine::Volume> vignette;
  engine::Ref<engine::Volume> chromatic;
  float targetIntensity = 0.6f;
  bool foundOut = false;
  float startTime = 0;
  engine::Ref<engine::GameObject> pen;
  engine::Ref<engine::GameObject> teacher;
};

}  // namespace game
