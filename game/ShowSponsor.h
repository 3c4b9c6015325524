// ShowSponsor: the sponsor pop-up on the phone. For now it holds the class-wide flag that
// tells the teacher the pop-up is showing.
#pragma once

#include "engine/core/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace game {

class ShowSponsor : public engine::Behaviour {
 public:
  static inline bool showSponsor = false;

  static void Reflect(engine::TypeBuilder<ShowSponsor>& t);
};

}  // namespace game
