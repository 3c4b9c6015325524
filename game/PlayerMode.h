// PlayerMode: the seated first-person view on the exam camera ("Main Camera"). It turns the
// head in free look, glides to the phone and to the sheet, owns the view and outcome flags
// every exam component reads, and handles the loss, the revive offer, the win and the pause.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/MathUtil.h"
#include "engine/core/ReflectFwd.h"
#include "engine/render/Camera.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine::ui {
class Button;
}

namespace game {

class ShakeCamera;

class PlayerMode : public engine::Behaviour {
 public:
  // View and outcome flags, one copy for the program; the exam scene resets them at start.
  static inline bool isFacingDown = false;
  static inline bool isFacingSheet = false;
  static inline bool isGameOver = false;
  static inline bool winCondition = false;
  static inline bool isPause = false;

  // Authored with the scene.
  engine::Ref<engine::Transform> targetPosition;
  engine::Ref<engine::Transform> downPosition;
  engine::Ref<engine::Transform> sheetPosition;
  float speed = 5;
  engine::Ref<engine::GameObject> guideButton;
  engine::Ref<engine::GameObject> guideIdle;
  engine::Ref<engine::GameObject> guidePhone;
  engine::Ref<engine::GameObject> pencilObject;
  engine::Ref<engine::GameObject> resultObject;
  engine::Ref<engine::GameObject> pauseObject;
  engine::Ref<engine::GameObject> winObject;
  engine::Ref<engine::GameObject> canvas;
  int nextLevel = 0;
  std::vector<engine::Ref<engine::GameObject>> GetCaught;

  void Start() override;
  void Update() override;

  // View operations.
  void pressSpace();
  void downHead();
  void upHead();
  void upHead_2();
  void PositionCamera(engine::Vector3 target);
  engine::Sequence PositionCoroutine(engine::Vector3 target);
  engine::Sequence RotateCoroutine(engine::Quaternion targetRotation);
  engine::Sequence ChangeFOV(float currentFOV, float targetFOV);
  engine::Sequence ChangeFOV(float currentFOV, float targetFOV, bool isLeft);

  // Outcome operations, bound to the panels' buttons.
  void PauseGame();
  void ShowResult();
  void ContinueGame();
  // The revive has not been used in this run (canIAA).
  [[nodiscard]] static bool reviveUnused() { return canIAA; }
  void RestartGame();
  void MainMenu();
  void EndGame();

  static void Reflect(engine::TypeBuilder<PlayerMode>& t);

 private:
  // Pauses a running exam when the window loses focus (once per loss).
  void PauseOnFocusLoss();
  bool hadFocus = true;
  // The revive offer may still be made: once per program run.
  static inline bool canIAA = true;

  void GlideTo(engine::Transform* anchor, float fieldOfView);
  // Keeps `yaw` (the camera's, unless given) in the head-up anchor, where free look comes back to.
  void CaptureYaw(std::optional<float> yaw = std::nullopt);
  void SetQteShown(bool shown);
  // Activates the sheet-view, free-look and phone-view guides as given.
  void ShowGuides(bool sheet, bool idle, bool phone);
  // ChangeFOV's body; with a closing turn the yaw ends at +70 (left) or -70 degrees.
  engine::Sequence FieldOfViewSequence(float currentFOV, float targetFOV, std::optional<bool> closingTurnLeft);
  void BackButton();
  void StartCaughtSequence();
  void GameOver();
  void WinGame();
  void InitAdUI();
  void ChangeAdState(bool isShow);
  static bool LossCanBeUndone();
  engine::Sequence ShowAdsPanel();
  engine::Sequence Result();
  void PlaySound(const std::string& name);
  static void SetActive(engine::GameObject* o, bool active);
  static void LockPointer(bool hide);
  static void FreePointer();

  float sensitive = 100;
  uint64_t sensitivityVersion = 0;  // the settings version `sensitive` was read at
  float rotation = 0;
  engine::Ref<engine::Camera> mainCamera;
  bool callWin = false;
  bool callGameOver = false;
  float rotationSpeed = 150;
  engine::Ref<engine::GameObject> teacher;
  engine::Ref<engine::GameObject> qte;
  engine::Ref<engine::GameObject> IAAParentUI;
  engine::Ref<ShakeCamera> shakeCamera;
  engine::Ref<engine::ui::Button> quitBtn;
  engine::Vector3 curScl{1.0f};
  engine::Vector3 zeroScl{0.0f};
};

}  // namespace game
