// Test support: a small exam scene built in code, with the camera and its three anchors, the
// interface children the player view looks up by name, the panels, the caught pictures, the
// teacher and a sound manager; and a fixture that loads it and drives the player's view.
#pragma once

#include "GameFixture.h"

#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"
#include "game/PlayerMode.h"
#include "game/Sound.h"

#include <cmath>
#include <string>
#include <vector>

namespace gametest {

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

// Authored placements of the scene, away from round numbers so that a glide that stops short
// or overshoots shows.
struct Placement {
  Vector3 position;
  Vector3 euler;
};
inline const Placement kCameraStart{{0.3f, 1.7f, -1.1f}, {5, 25, 0}};
inline const Placement kHeadUp{{0.1f, 1.3f, -0.7f}, {10, 0, 0}};
inline const Placement kPhone{{0.05f, 0.9f, -0.4f}, {60, 0, 0}};
inline const Placement kSheet{{0.02f, 1.05f, -0.25f}, {75, 0, 3}};
inline constexpr float kAuthoredFov = 60;
inline const Vector3 kQteScale{0.8f, 0.8f, 1.0f};

// Same rotation, whichever sign the quaternion has. Setting a rotation renormalises it, which
// may move the last bit, so even an exact end is compared this closely rather than bitwise.
inline void ExpectSameRotation(const Quaternion& actual, const Quaternion& expected, float tolerance = 1e-6f) {
  const Vector3 e = engine::math::EulerAngles(actual);
  EXPECT_NEAR(std::abs(glm::dot(actual, expected)), 1.0f, tolerance) << "actual euler " << e.x << ", " << e.y << ", " << e.z;
}

std::vector<game::Sound> ExamSounds();

struct ExamOptions {
  float teacherX = 1.5f;
  bool revivePanel = true;
  int nextLevel = 3;
  std::vector<game::Sound> sounds = ExamSounds();
  // Set-up failures: no canvas assigned, or one canvas child (a path under the canvas) left
  // out; a button object left out keeps its object but has no Button.
  bool assignCanvas = true;
  std::string leaveOut;
};

// Builds the exam scene's objects; call inside a scene builder.
void BuildExamScene(const ExamOptions& options);

// The objects of a loaded exam scene, inactive ones included.
struct Exam {
  GameObject* camera = nullptr;
  game::PlayerMode* player = nullptr;
  engine::Camera* view = nullptr;
  Transform* headUp = nullptr;
  Transform* phone = nullptr;
  Transform* sheet = nullptr;
  GameObject* qte = nullptr;
  GameObject* pauseButton = nullptr;
  GameObject* guideIdle = nullptr;
  GameObject* phoneButton = nullptr;
  GameObject* sheetButton = nullptr;
  GameObject* answerBack = nullptr;
  GameObject* phoneBack = nullptr;
  GameObject* guidePhone = nullptr;
  GameObject* guideSheet = nullptr;
  GameObject* revive = nullptr;
  GameObject* decline = nullptr;
  GameObject* result = nullptr;
  GameObject* pausePanel = nullptr;
  GameObject* win = nullptr;
  GameObject* caughtLeft = nullptr;
  GameObject* caughtRight = nullptr;
  GameObject* teacher = nullptr;
  GameObject* pencil = nullptr;

  static Exam Locate(engine::Scene& scene);
};

enum class View { FreeLook, Phone, Sheet };
const char* ViewName(View v);

class ExamTest : public GameTest {
 protected:
  ExamTest() {
    engine::Screen::width = 1920;
    engine::Screen::height = 1080;
    // Stand-ins for the menu and the ending, told apart by one object each.
    engine.RegisterScene("0_Menu", [](engine::Scene&) { GameObject::Create("MainMenu"); });
    engine.RegisterScene("Level_End", [](engine::Scene&) { GameObject::Create("EndScene"); });
  }

  // Loads "Level_1" built with `options` and runs its first frame (the set-up and the start
  // of the glide to the sheet).
  void LoadExam(const ExamOptions& options = {});
  // Runs frames until any glide under way has ended.
  void Settle() { engine.RunFrames(20); }

  View CurrentView() const;
  // Moves from the present view to `to` the way a player would (keys, right button, the
  // sheet button) and lets the glide end.
  void GoTo(View to);
  void Click(GameObject* buttonObject);
  engine::UiSystem& ui() { return engine.GetSystem<engine::UiSystem>(); }

  static bool FacingDown() { return game::PlayerMode::isFacingDown; }
  static bool FacingSheet() { return game::PlayerMode::isFacingSheet; }
  static bool CanIAA() { return GetStatic("PlayerMode", "canIAA").get<bool>(); }

  Exam exam;
};

}  // namespace gametest
