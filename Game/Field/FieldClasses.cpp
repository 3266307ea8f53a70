/*
 * Enters the field scene's types into the given image, one RegisterClass call per type, and
 * connects the start of a walk to the field manager. The inspection aids go in last through their
 * own function. Types that other field code finds by component lookup, such as the follow target,
 * the obstacle marker and the talk point, are entered here next to the behaviours that look them
 * up.
 */
#include "Game/Field/FieldClasses.h"

#include "Game/Field/FieldManager.h"
#include "Game/Field/PathWidthGizmo.h"
#include "Game/Player/Links/UserViewBinder.h"
#include "Game/Server/Records/EntrySelectionState.h"
#include "Game/Server/Session/LocalAccountProvider.h"
#include "Game/Server/Transport/NetUtilities.h"
#include "Game/Server/Records/PlayProgress.h"
#include "Game/Flow/SmallBehaviours.h"
#include "Game/Flow/Runs/TestStageBuilder.h"
#include "Game/Flow/Runs/RoutineShowcase.h"
#include "Game/Flow/Runs/SkillFxShowcase.h"
#include "Game/Flow/Runs/FieldEventRun.h"
#include "Game/Flow/Play/PlayControllerTypes.h"
#include "Game/Flow/Field/FieldMoveState.h"
#include "Game/Field/FieldTalkPoints.h"
#include "Game/Field/FieldUi.h"
// The scene inspection aids.
#include "Game/Field/InspectionAids.h"

namespace Game
{
void RegisterFieldClasses(cv::Image* image)
{
    // The manager is looked up at each walk start instead of being captured, so the hook outlives
    // a scene change: with no field manager awake, a walk simply resets nothing.
    PlayWalk::SetWalkStartedHook([] {
        if (FieldManager* field = FieldManager::Find())
            field->ResetPending();
    });
    // NpcTalkPoint::Setup fetches this component from the marker it has cloned and gives it the
    // character to follow.
    cv::RegisterClass<UIFollowTarget>(image);
    cv::RegisterClass<IFieldCharacters>(image);
    cv::RegisterClass<PlayController>(image);
    // Each Singleton instantiation is a distinct C++ type, so it needs a registration of its own;
    // the three in this list stand directly before the class they are made for.
    cv::RegisterClass<Singleton<FieldMoveState>>(image);
    cv::RegisterClass<FieldMoveState>(image);
    // Carries no data: Setup only tests whether a character has it before reserving the tiles
    // around that character.
    cv::RegisterClass<FieldObstacle>(image);
    // The talk points before the manager that lists them.
    cv::RegisterClass<NpcTalkPoint>(image);
    cv::RegisterClass<FieldManager>(image);
    cv::RegisterClass<FieldNpcRegistrar>(image);
    cv::RegisterClass<OffsetFollower>(image);
    cv::RegisterClass<TrailingFollower>(image);
    cv::RegisterClass<PathSegment>(image);
    cv::RegisterClass<PathWidthGizmo>(image);
    cv::RegisterClass<Singleton<PlayProgress>>(image);
    cv::RegisterClass<PlayProgress>(image);
    cv::RegisterClass<IUserViewFactory>(image);
    cv::RegisterClass<UserViewEntry>(image);
    cv::RegisterClass<Singleton<UserViewBinder>>(image);
    cv::RegisterClass<UserViewBinder>(image);
    cv::RegisterClass<SceneOverlayCloser>(image);
    cv::RegisterClass<TouchSceneChange>(image);
    cv::RegisterClass<ScenarioSession>(image);
    cv::RegisterClass<ConnectionRun>(image);
    cv::RegisterClass<TestStageBuilder>(image);
    // The test stage's routine show (the move, attack and hazard routines' scripted run).
    cv::RegisterClass<RoutineShowcase>(image);
    cv::RegisterClass<SkillFxShowcase>(image);
    // The test stage's field-event run (the field events' and treasures' scripted run).
    cv::RegisterClass<FieldEventRun>(image);
    cv::RegisterClass<TextHolder>(image);
    cv::RegisterClass<AccountProviderBase>(image);
    cv::RegisterClass<LocalAccountProvider>(image);
    cv::RegisterClass<AccountManager>(image);
    cv::RegisterClass<DisposableBase>(image);
    cv::RegisterClass<EntryStep>(image);
    cv::RegisterClass<EntryProgress>(image);
    cv::RegisterClass<EntrySelectionState>(image);
    cv::RegisterClass<EightIntRecord>(image);
    cv::RegisterClass<EmptyRecordA>(image);
    cv::RegisterClass<EmptyRecordB>(image);
    cv::RegisterClass<EntryMessageRecord>(image);
    cv::RegisterClass<FiveValueRecord>(image);
    // The scene inspection aids.
    RegisterInspectionAidClasses(image);
}
}  // namespace Game
