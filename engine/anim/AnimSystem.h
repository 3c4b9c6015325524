// AnimSystem: poses the procedural rigs after the navigation agents have moved (LateUpdate,
// order 200), by the frame's scaled time.
#pragma once

#include "engine/core/System.h"

#include <vector>

namespace engine {

class HumanoidRig;

class AnimSystem final : public System {
 public:
  int order() const override { return 200; }
  void LateUpdate() override;

  void Register(HumanoidRig& rig);
  void Unregister(HumanoidRig& rig);
  int rigCount() const { return static_cast<int>(rigs_.size()); }

 private:
  std::vector<HumanoidRig*> rigs_;  // in enable order
};

}  // namespace engine
