// Captions: a short line on screen for the sounds a player must hear: the teacher's footsteps
// coming near, the teacher coming straight at the desk, an anomaly appearing, its glitch and
// the sponsor's music, with the side they come from (left or right of the camera's view)
// where they have one. Off unless the player's settings turn them on; their size and the
// opacity of their background follow the settings while the game runs.
//
// A caption stays a couple of seconds after its cue, and as long as its sound plays; the
// footsteps' caption stays while the steps play and come nearer. At most two show, the newer
// below. The line sits at the bottom centre unless that would cover the phone, the sheet or a
// button the player may need; then at the top, or at the left or right side.
//
// The objects, for the console (`get Captions/Line:Text.text`):
//   Captions          the holder (persistent): a screen-space canvas over the game
//   Captions/Back     the background of the captions (Image)
//   Captions/Line     the newest caption (Text); "" and inactive while nothing is captioned
//   Captions/Earlier  the one before it while two show (Text); "" and inactive otherwise
#pragma once

#include "engine/audio/AudioSystem.h"
#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Ref.h"
#include "engine/core/ReflectFwd.h"
#include "engine/ui/UiDrawList.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class AudioSource;
class GameObject;
}  // namespace engine
namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

namespace game {

struct SoundCue;

class Captions : public engine::Behaviour {
 public:
  enum class Side { None, Left, Right };

  static constexpr int kMaxLines = 2;
  // Seconds a caption stays after its cue (and after the footsteps last came nearer).
  static constexpr double kHoldSeconds = 2.5;
  static constexpr double kFootstepsHoldSeconds = 1.0;
  // The footsteps are captioned within this distance of the listener, in metres.
  static constexpr float kFootstepsRange = 6.0f;
  // Within this share of straight ahead (the sine of the angle) a sound has no side.
  static constexpr float kAheadShare = 0.2f;
  // The caption's font at a size setting of 1, in canvas units of the 1920x1080 reference.
  static constexpr float kFontSize = 34.0f;

  // The caption of a cue ("" for a sound that has none). The texts are fixed, one for each side,
  // so that a string table can key on them: "[脚步声：老师从左边走近]".
  [[nodiscard]] static std::string TextFor(std::string_view cue, Side side);
  // The side `position` lies on as heard from `ear`.
  [[nodiscard]] static Side SideOf(const engine::AudioListenerPose& ear, const engine::Vector3& position);

  // The lines shown now (none while captions are off), older first.
  [[nodiscard]] const std::vector<std::string>& lines() const { return shown_; }
  // Window pixels (origin top left) that the line must not cover now: the phone, the sheet and
  // the buttons that are shown.
  [[nodiscard]] static std::vector<engine::UiRect> KeepClear();

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  static void Reflect(engine::TypeBuilder<Captions>& t);

 private:
  struct Entry {
    std::string cue;
    engine::Ref<engine::AudioSource> source;
    // Where the sound comes from; none for a sound from nowhere in particular.
    engine::Ref<engine::GameObject> from;
    double toldAt = 0;
    // Footsteps: when they last came nearer, and how far they were a frame ago.
    double nearerAt = -1;
    float lastDistance = -1;
  };

  void Hear(const SoundCue& cue);
  [[nodiscard]] bool Showing(Entry& entry, double now, const engine::AudioListenerPose* ear);
  void ApplySettings();
  void Show();
  void Place();

  int listening_ = 0;
  std::vector<Entry> entries_;
  std::vector<std::string> shown_;
  uint64_t settingsVersion_ = ~uint64_t{0};
  bool on_ = false;
  float fontSize_ = kFontSize;
  engine::Ref<engine::ui::Image> back_;
  engine::Ref<engine::ui::Text> line_;
  engine::Ref<engine::ui::Text> earlier_;
};

// Makes the persistent "Captions" object, or gives the one there is.
engine::GameObject* CreateCaptions();

}  // namespace game
