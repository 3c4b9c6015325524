// Component and Behaviour: the pieces of behaviour attached to a GameObject, with the
// engine-called entry points (Awake, OnEnable, Start, Update, OnDisable, OnDestroy, triggers).
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Sequence.h"

#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Collider;
class GameObject;
class Transform;
struct TypeInfo;

class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  const std::string& name() const;
  // The registered type of this component (null for an unregistered class).
  const TypeInfo* typeInfo() const { return typeInfo_; }
  // The registered type name, or "Component".
  std::string_view typeName() const;

  // Transform and other plain components are always on; Behaviour overrides these.
  [[nodiscard]] virtual bool IsBehaviour() const { return false; }
  virtual bool enabled() const { return true; }
  bool isActiveAndEnabled() const;

  template <typename T>
  [[nodiscard]] T* GetComponent() const;

  // Engine-called entry points.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  // False for the engine's components that have no per-frame step (renderers, colliders, the
  // UI's graphics): the frame's list of Updates leaves them out. Those classes make Update final,
  // so nothing derived from them can add a step that would be skipped.
  [[nodiscard]] virtual bool HasUpdate() const { return true; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}

  // Timed sequences (the game's "timed sequence", StartCoroutine in its own words).
  SequenceHandle StartSequence(Sequence sequence);
  void StopSequence(SequenceHandle handle);
  void StopAllSequences();

  // Calls the registered method `method` of this component after `seconds` of scaled time.
  void Invoke(std::string method, float seconds);
  void CancelInvoke(const std::string& method = {});
  [[nodiscard]] bool IsInvoking(const std::string& method = {}) const;

  bool started() const { return started_; }
  bool awoken() const { return awoken_; }

 protected:
  // A reference the scene must give the component: true when it is set; otherwise one error,
  // "<Type> on '<object path>': <field> is not assigned" (then "; <consequence>" when one is
  // given), and false. The answer may be ignored when the log line is all that is wanted.
  template <typename T>
  bool Require(const Ref<T>& ref, std::string_view field, std::string_view consequence = {}) const {
    if (ref) return true;
    ReportUnassigned(field, consequence);
    return false;
  }

 private:
  void ReportUnassigned(std::string_view field, std::string_view consequence) const;

  friend class GameObject;
  friend class Engine;
  friend std::shared_ptr<const bool> detail::AliveToken(const Component&);
  GameObject* gameObject_ = nullptr;
  const TypeInfo* typeInfo_ = nullptr;
  bool awoken_ = false;
  bool enableCalled_ = false;  // OnEnable ran without a matching OnDisable yet
  bool started_ = false;
  bool startQueued_ = false;
};

// A component that can be switched on and off on its own.
class Behaviour : public Component {
 public:
  bool IsBehaviour() const override { return true; }
  bool enabled() const override { return enabled_; }
  void SetEnabled(bool value);

 private:
  bool enabled_ = true;
};

}  // namespace engine
