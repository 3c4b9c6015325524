// AudioSystem: the engine service behind every AudioSource. It owns the backend (the device),
// the mixer groups "Master", "Music" and "Effects", and the lists of enabled sources and
// listeners. Each frame it moves the device's clock on before the Updates and, at the audio
// step (order 300, after navigation has moved the agents, and animation), places positional
// sources around the listener, pushes sources' volumes and pans to the device and retires
// ended one-shots.
//
// Until a backend is installed with SetBackend, sources stay silent and never play. The window
// backend installs SdlAudio; headless runs and tests install NullAudio. As the system goes (the
// engine ends), the clip builds still under way are stopped and their threads joined.
#pragma once

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioMixerGroup.h"
#include "engine/core/MathUtil.h"
#include "engine/core/System.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioListener;
class AudioSource;
class Transform;

// Where positional sources are heard from, in world space: looking along the rotation's +z,
// with +x on the right-hand side.
struct AudioListenerPose {
  Vector3 position{0.0f};
  Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

class AudioSystem : public System {
 public:
  AudioSystem();
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  int order() const override { return 300; }
  void PreUpdate() override;
  void LateUpdate() override;
  // Reads the recipes of the clips the new scene's sources name and, for a device that plays
  // samples, has the library's workers make them; the load does not wait for them (a clip
  // played before it is made starts once it is, from its beginning).
  void OnSceneLoaded(Scene& scene) override;

  // Replaces the device. Sources playing on the old one stop; it is closed and freed.
  void SetBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend* backend() const { return backend_.get(); }

  AudioMixerGroup& master() { return *groups_[0]; }
  AudioMixerGroup& music() { return *groups_[1]; }
  AudioMixerGroup& effects() { return *groups_[2]; }
  // Null for an unknown name.
  [[nodiscard]] AudioMixerGroup* FindGroup(std::string_view name) const;

  // Clip names of what is playing now, source by source in the order they were enabled (what
  // the console's `sounds` command prints).
  std::vector<std::string> PlayingNames() const;
  const std::vector<AudioSource*>& sources() const { return sources_; }

  // The first enabled AudioListener (in the order they were enabled); null when none is.
  AudioListener* listener() const { return listeners_.empty() ? nullptr : listeners_.front(); }
  // The transform sounds are heard from: the listener's, else that of the first active object
  // tagged "MainCamera"; null when there is neither, and positional sources then play 2D.
  Transform* ListenerTransform() const;
  std::optional<AudioListenerPose> ListenerPose() const;

 private:
  friend class AudioSource;
  friend class AudioListener;
  void Register(AudioSource& source);
  void Unregister(AudioSource& source);
  void Register(AudioListener& listener);
  void Unregister(AudioListener& listener);

  std::unique_ptr<AudioBackend> backend_;
  std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
  std::vector<AudioSource*> sources_;
  std::vector<AudioListener*> listeners_;
  bool warnedNoBackend_ = false;
};

}  // namespace engine
