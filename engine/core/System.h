// System: an engine service that runs at fixed points of the frame (physics, navigation,
// animation, audio, user interface, rendering). Systems are made on first use, one per type.
#pragma once

namespace engine {

class Scene;

class System {
 public:
  virtual ~System() = default;
  // Systems of the same frame point run in increasing order.
  virtual int order() const { return 0; }
  // Each fixed physics step (step 5 of the frame).
  virtual void FixedStep(double /*dt*/) {}
  // Before the components' Update (step 6): pointer events of the user interface.
  virtual void PreUpdate() {}
  // After the timed sequences (step 8): navigation agents, animators, audio.
  virtual void LateUpdate() {}
  // Step 9.
  virtual void Render() {}
  // After a scene was built and its Awake/OnEnable ran (step 3).
  virtual void OnSceneLoaded(Scene&) {}
};

}  // namespace engine
