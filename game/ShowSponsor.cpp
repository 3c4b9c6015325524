// ShowSponsor: registration of the shared flag.
#include "game/ShowSponsor.h"

namespace game {

void ShowSponsor::Reflect(engine::TypeBuilder<ShowSponsor>& t) { t.Static("showSponsor", &ShowSponsor::showSponsor); }

}  // namespace game
