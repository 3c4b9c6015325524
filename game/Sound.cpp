// Sound: registration of the record's members.
#include "game/Sound.h"
#include "engine/scene/TypeBuilder.h"

namespace game {

void Sound::Reflect(engine::RecordBuilder<Sound>& r) {
  r.Field("name", &Sound::name)
      .Field("audioClip", &Sound::audioClip)
      .Field("volume", &Sound::volume)
      .Field("loop", &Sound::loop)
      .Field("BGMType", &Sound::BGMType)
      .Private("source", &Sound::source);
}

}  // namespace game
