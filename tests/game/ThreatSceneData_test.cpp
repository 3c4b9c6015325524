// Missing scene data of the classroom's threats: each gap is one error line at start naming the
// object and the field, the step that needs it is skipped, and the exam goes on, the teacher's
// events included.
#include "ThreatScene.h"

#include <glm/geometric.hpp>

namespace gametest {
namespace {

using engine::LogLevel;
using game::PlayerMode;
using game::TeacherController;

class ThreatSceneDataTest : public ThreatTest {};

TEST_F(ThreatSceneDataTest, EachGapIsOneErrorLineAndTheExamGoesOn) {
  // What the forced event may turn into: Either leaves it to the draw, Approach is for cases where
  // no anomaly can be shown, and NoController skips the event part.
  enum class Event { Either, Approach, NoController };
  struct Case {
    const char* name;
    ThreatOptions options;
    const char* object;
    const char* field;
    Event event;
  };
  auto tweaked = [](std::function<void(Threat&)> tweak) {
    ThreatOptions o;
    o.tweak = std::move(tweak);
    return o;
  };
  // The pointer to member lets one helper switch off whichever part a case names, leaving the rest
  // of the scene complete.
  auto without = [](bool ThreatOptions::*part) {
    ThreatOptions o;
    o.*part = false;
    return o;
  };
  ThreatOptions noTeacher;
  noTeacher.patrol = false;
  // The object keeps its "Teacher" tag even without a patrol, so the changed name is what makes
  // the caught meter miss it.
  noTeacher.teacherName = "Substitute";
  const Case cases[] = {
      {"no patrol points", tweaked([](Threat& t) { t.control->targets.clear(); }), "'Teacher'", "targets", Event::Either},
      {"no face targets", tweaked([](Threat& t) { t.control->faceTargets.clear(); }), "'Teacher'", "faceTargets", Event::Either},
      {"no approach starts", tweaked([](Threat& t) { t.control->towardPos.clear(); }), "'Teacher'", "towardPos", Event::Either},
      {"one near point", tweaked([](Threat& t) { t.control->nearPlayerPos.resize(1); }), "'Teacher'", "nearPlayerPos",
       Event::Either},
      {"an unassigned near point", tweaked([](Threat& t) { t.control->nearPlayerPos[1] = nullptr; }), "'Teacher'", "nearPlayerPos",
       Event::Either},
      {"no object \"Anomaly\"", without(&ThreatOptions::anomalyObject), "'Teacher'", "anomaly", Event::Approach},
      {"no anomaly candidates", tweaked([](Threat& t) { t.anomaly->anomalyObj.clear(); }), "'Anomaly'", "anomalyObj",
       Event::Approach},
      {"no agent", without(&ThreatOptions::agent), "'Teacher'", "agent", Event::Either},
      {"no animator", without(&ThreatOptions::animator), "'Teacher'", "animator", Event::Either},
      {"no footsteps source", without(&ThreatOptions::footsteps), "'Teacher'", "walkingSFX", Event::Either},
      {"no teacher for the caught meter", noTeacher, "'NearTeacher'", "teacher", Event::NoController},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Opened before Load() so that it catches the lines written at start, and made anew for each
    // case so that the count begins at 0.
    engine::LogCapture log;
    Load(c.options);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    // The name and the field are looked up separately, but with exactly one error line both must
    // be in that same line.
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.object)) << "names the object";
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.field)) << "names the field";
    if (log.Count(LogLevel::Error) != 1)
      for (const auto& line : log.lines()) ADD_FAILURE() << line.text;

    // A patrol, a look down with the threshold reached, an approach called for: no crash, no
    // further lines.
    Step(120);
    // Without a patrol threat.control is null, so this case goes straight to the end of the exam.
    if (c.event != Event::NoController) {
      PlayerMode::isFacingDown = true;
      // Far above the highest threshold of 44, so the event comes in the very next frame. The
      // timer, at least 8 s long, cannot add a second one in that time.
      TeacherController::inputCount = 1000;
      Step();
      EXPECT_EQ(events(), 1);
      if (c.event == Event::Approach) {
        EXPECT_EQ(approaches(), 1) << "an approach in place of the anomaly";
      }
      PlayerMode::isFacingDown = false;
      Step(60);
      // The event may have been an anomaly, which hides the teacher. It has to be active again
      // before an approach is called for.
      threat.teacher->SetActive(true);
      threat.control->TowardsPlayer();
      Step(60);
      // The sound is still expected 60 frames after the call, so its clip has to last longer than
      // that.
      EXPECT_TRUE(SoundPlaying("TowardsPlayer"));
    }
    PlayerMode::isGameOver = true;
    Step(10);
    EXPECT_EQ(log.Count(LogLevel::Error), 1) << "reported once";
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    // The flag is static and outlives the scene. Left set, it would end the next case's exam as it
    // starts.
    PlayerMode::isGameOver = false;
  }
}

// What is left of a step whose data is missing still does its part.
TEST_F(ThreatSceneDataTest, AnApproachWithoutAStartPointWalksFromWhereTheTeacherStands) {
  engine::LogCapture log;
  ThreatOptions o;
  o.tweak = [](Threat& t) { t.control->towardPos.clear(); };
  Load(o);
  Step(30);
  const Vector3 at = threat.teacher->transform().position();
  // Called between frames, so the agent has no chance to move and the position can be compared
  // exactly.
  threat.control->TowardsPlayer();
  EXPECT_EQ(threat.teacher->transform().position(), at);
  // With no start point the side follows from where the teacher stands: x below 0 takes the left
  // near point, 0 and above the right one.
  const Vector3 near = (at.x < 0 ? threat.nearPlayerPos[0] : threat.nearPlayerPos[1])->position();
  EXPECT_EQ(glm::length(Vector3(threat.agent->destination().x - near.x, 0, threat.agent->destination().z - near.z)), 0.0f);
  EXPECT_EQ(threat.agent->speed, threat.control->triggerSpeed);
}

TEST_F(ThreatSceneDataTest, WithoutTwoNearPointsAnApproachStillPlacesTheTeacherButSendsItNowhere) {
  engine::LogCapture log;
  ThreatOptions o;
  // Only the controller's list shrinks. One near point leaves no pair to choose a side from, so
  // even the remaining one is not used.
  o.tweak = [](Threat& t) { t.control->nearPlayerPos.resize(1); };
  Load(o);
  Step(30);
  const Vector3 destination = threat.agent->destination();
  threat.control->TowardsPlayer();
  const Vector3 at = threat.teacher->transform().position();
  // The start point is drawn at random, so either of the two is right.
  EXPECT_TRUE(at == threat.towardPos[0]->position() || at == threat.towardPos[1]->position());
  // The destination is still the one the patrol had set before the call.
  EXPECT_EQ(threat.agent->destination(), destination);
  EXPECT_TRUE(SoundPlaying("TowardsPlayer"));
}

}  // namespace
}  // namespace gametest
