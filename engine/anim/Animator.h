// Animator: named float parameters (bools are 0 or 1) that game code writes and the procedural
// rigs on the same object read. An unknown parameter reads 0.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/ReflectFwd.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace engine {

class Animator : public Behaviour {
 public:
  void SetFloat(std::string_view name, float value);
  [[nodiscard]] float GetFloat(std::string_view name) const;
  void SetBool(std::string_view name, bool value) { SetFloat(name, value ? 1.0f : 0.0f); }
  [[nodiscard]] bool GetBool(std::string_view name) const { return GetFloat(name) != 0.0f; }
  [[nodiscard]] bool HasParameter(std::string_view name) const { return parameters_.find(name) != parameters_.end(); }
  const std::map<std::string, float, std::less<>>& parameters() const { return parameters_; }

  // The parameters as text, by name: "Seated=1 Walking=2.5". The console reads it; a scene may
  // set it to give start values (whitespace or commas between entries).
  std::string parameterList() const;
  void SetParameterList(const std::string& text);

  static void Reflect(TypeBuilder<Animator>& t);

 private:
  std::map<std::string, float, std::less<>> parameters_;
};

}  // namespace engine
