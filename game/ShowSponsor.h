// ShowSponsor: the sponsor pop-up on the phone ("PhoneCam"). After a drawn amount of looking-down
// time a sponsor panel covers the phone with a jingle; the player closes it by holding E for a
// second. While it shows, the teacher comes each time the player looks down: the class-wide
// flag showSponsor tells the teacher so.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/ReflectFwd.h"

#include <vector>

namespace engine::ui {
class Slider;
}

namespace game {

class ShowSponsor : public engine::Behaviour {
 public:
  static inline bool showSponsor = false;

  // Authored with the scene.
  float minSponsor = 0;
  float maxSponsor = 0;
  engine::Ref<engine::GameObject> sponsorObj;
  std::vector<engine::Ref<engine::GameObject>> displaySponsor;
  float holdTime = 1;
  engine::Ref<engine::ui::Slider> progressBar;

  void Start() override;
  void Update() override;
  void OnDisable() override;

  engine::Sequence HoldButtonCoroutine();

  static void Reflect(engine::TypeBuilder<ShowSponsor>& t);

 private:
  void Show();
  void Close();
  void SetProgress(float value);
  void PlaySponsor();
  void PauseSponsor();
  void StopSponsor();

  float timeCounting = 0;
  float timeTarget = 0;
  bool playMusic = false;
  bool isHolding = false;
  float timer = 0;
  // "Sponsor" is a loop on the surviving sound manager: stopped here when the pop-up goes away
  // with its scene.
  bool musicStarted = false;
};

}  // namespace game
