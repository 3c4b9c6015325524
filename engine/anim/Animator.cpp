// Animator: the parameter table and its text form.
#include "engine/anim/Animator.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/scene/TypeBuilder.h"

#include <cerrno>
#include <cstdlib>

namespace engine {

void Animator::SetFloat(std::string_view name, float value) {
  // The map's std::less<> compares string_view keys directly, so updating a known parameter builds
  // no std::string; only a new name does.
  auto it = parameters_.find(name);
  if (it != parameters_.end())
    it->second = value;
  else
    parameters_.emplace(std::string(name), value);
}

float Animator::GetFloat(std::string_view name) const {
  auto it = parameters_.find(name);
  return it == parameters_.end() ? 0.0f : it->second;
}

std::string Animator::parameterList() const {
  std::string out;
  // The map iterates in name order, so the text doesn't depend on the order in which parameters
  // were set.
  for (const auto& [name, value] : parameters_) {
    if (!out.empty()) out += ' ';
    out += fmt::format("{}={}", name, value);
  }
  return out;
}

void Animator::SetParameterList(const std::string& text) {
  // Entries gather in a fresh map that replaces the whole table at the end: names absent from the
  // text vanish, an empty text clears everything, and the last of two equal names wins.
  std::map<std::string, float, std::less<>> parsed;
  size_t i = 0;
  while (i < text.size()) {
    size_t start = text.find_first_not_of(" \t\n,", i);
    if (start == std::string::npos) break;
    size_t end = text.find_first_of(" \t\n,", start);
    if (end == std::string::npos) end = text.size();
    std::string token = text.substr(start, end - start);
    i = end;
    size_t eq = token.find('=');
    std::string value = eq == std::string::npos ? std::string() : token.substr(eq + 1);
    char* stop = nullptr;
    errno = 0;
    float number = value.empty() ? 0.0f : std::strtof(value.c_str(), &stop);
    // The test for an empty value must precede *stop, which is still null when strtof was not
    // called. "Walk", "=3", "Walk=" and "Walk=2x" are all rejected, as is a number out of float
    // range, through errno.
    if (eq == 0 || eq == std::string::npos || value.empty() || *stop != '\0' || errno != 0) {
      Log::Warning("Animator on '{}': field parameters: \"{}\" is not name=number; left out", gameObject().path(), token);
      continue;
    }
    parsed[token.substr(0, eq)] = number;
  }
  parameters_ = std::move(parsed);
}

void Animator::Reflect(TypeBuilder<Animator>& t) {
  t.Property("parameters", &Animator::parameterList, &Animator::SetParameterList);
}

}  // namespace engine
