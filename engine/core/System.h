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
  // Step 1, after input is sampled and the frame thread's posted work has run: services that
  // answer from threads of their own hand over what is due this frame.
  virtual void BeginFrame() {}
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
