// The list of the game's component types, registered once at start-up.
#include "game/GameTypes.h"

#include "engine/core/TypeRegistry.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/scene/TypeBuilder.h"
#include "game/Anomaly.h"
#include "game/AnomalyTrigger.h"
#include "game/Captions.h"
#include "game/ClassroomTextures.h"
#include "game/EndScene.h"
#include "game/FoundOutTrigger.h"
#include "game/GlitchFlicker.h"
#include "game/HostLink.h"
#include "game/KeyBindings.h"
#include "game/KeyPrompt.h"
#include "game/KeySearching.h"
#include "game/Language.h"
#include "game/LevelManager.h"
#include "game/MainMenu.h"
#include "game/MainThreadDispatcher.h"
#include "game/PictureFadeIn.h"
#include "game/PlayerMode.h"
#include "game/RandomAnswer.h"
#include "game/SettingsPanel.h"
#include "game/ShakeCamera.h"
#include "game/ShowSponsor.h"
#include "game/SoundManager.h"
#include "game/TeacherController.h"
#include "game/Timer.h"
#include "game/YearTip.h"
#include "game/advertising/VantoAdScript.h"
#include "game/hostlink/GameManager.h"
#include "game/hostlink/HostOverlay.h"
#include "game/hostlink/LoginSceneScript.h"
#include "game/hostlink/SaveLoadManager.h"

namespace game {

// Each type is registered under a string equal to its class name. A new component needs its header
// above and a line here, or a Register function of its own that is called from here.
void RegisterGameTypes() {
  static bool done = false;
  if (done) return;
  // Set before the work, so a call made while the registration is still running returns at once
  // too.
  done = true;
  // Comes first because the game's components below name engine::Behaviour, an engine type, as
  // their base.
  engine::RegisterEngineTypes();
  // Adds looks to the texture table, not component types; it sits here so that one call at
  // start-up covers both.
  RegisterClassroomTextures();
  auto& registry = engine::TypeRegistry::Get();
  // These register through functions declared in their own headers, so what they add is to be
  // looked up there.
  RegisterLevelManager();
  Language::Register();
  RegisterGameManager();
  RegisterHostViewTypes();
  RegisterSettingsPanelTypes();
  // The first template argument is the component, the second its base. The string is separate from
  // the class name in C++, so renaming a class does not change it; the two have to be kept in step
  // by hand.
  registry.Register<KeySearching, engine::Behaviour>("KeySearching");
  registry.Register<KeyPrompt, engine::Behaviour>("KeyPrompt");
  // KeyBindings also brings its own registration instead of a direct call on the registry.
  KeyBindings::Register();
  registry.Register<RandomAnswer, engine::Behaviour>("RandomAnswer");
  registry.Register<TeacherController, engine::Behaviour>("TeacherController");
  registry.Register<ShowSponsor, engine::Behaviour>("ShowSponsor");
  registry.Register<FoundOutTrigger, engine::Behaviour>("FoundOutTrigger");
  registry.Register<Anomaly, engine::Behaviour>("Anomaly");
  registry.Register<AnomalyTrigger, engine::Behaviour>("AnomalyTrigger");
  registry.Register<GlitchFlicker, engine::Behaviour>("GlitchFlicker");
  registry.Register<Timer, engine::Behaviour>("Timer");
  registry.Register<ShakeCamera, engine::Behaviour>("ShakeCamera");
  registry.Register<YearTip, engine::Behaviour>("YearTip");
  registry.Register<SoundManager, engine::Behaviour>("SoundManager");
  registry.Register<PlayerMode, engine::Behaviour>("PlayerMode");
  registry.Register<MainMenu, engine::Behaviour>("MainMenu");
  registry.Register<EndScene, engine::Behaviour>("EndScene");
  registry.Register<MainThreadDispatcher, engine::Behaviour>("MainThreadDispatcher");
  registry.Register<VantoAdScript, engine::Behaviour>("VantoAdScript");
  registry.Register<HostLink, engine::Behaviour>("HostLink");
  registry.Register<LoginSceneScript, engine::Behaviour>("LoginSceneScript");
  registry.Register<Captions, engine::Behaviour>("Captions");
  registry.Register<PictureFadeIn, engine::Behaviour>("PictureFadeIn");
}

}  // namespace game
