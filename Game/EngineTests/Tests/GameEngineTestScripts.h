#pragma once
// The script classes of the game's engine tests, in the test game's assembly "Game.dll" that the
// bindings' fixture starts (Bindings/Tests/BindingsTestFixture.h): this program's
// RegisterBindingsTestScripts (GameEngineTestScripts.cpp) registers them in this order.
#include "Kits/Corvic/Metadata.h"

// Its behaviour singletons (BehaviourSingletonTests.cpp).
void RegisterBehaviourSingletonTestScripts(cv::Image* image);
// The game's common, server and data classes and the request tests' messages
// (ServerRequestLoopbackTests.cpp).
void RegisterServerRequestTestScripts(cv::Image* image);
// Its popup screens (UserProfileTests.cpp).
void RegisterUserProfileTestScripts(cv::Image* image);
// Its view factory of the view sequence tests (FieldSequenceTests.cpp).
void RegisterFieldTestScripts(cv::Image* image);
// Its message log of the popup tests (PopupManagerTests.cpp).
void RegisterPopupTestScripts(cv::Image* image);
// Its action-done probe of the scene layer's effect tests (GameSceneEffectTests.cpp).
void RegisterSceneTestScripts(cv::Image* image);
// The behaviours the callback entries call by name (EventDelegateByNameTests.cpp).
void RegisterDelegateTestScripts(cv::Image* image);
// The components whose members the member bindings read and write (MemberBindingTests.cpp).
void RegisterMemberBindingTestScripts(cv::Image* image);
// The seeded battle's play controller and unit actor (SeededBattleTests.cpp).
void RegisterBattleTestScripts(cv::Image* image);
// The unit model the play HUD's unit panels read (UnitPanelTests.cpp).
void RegisterPlayHudTestScripts(cv::Image* image);
// The menu screen manager's test scripts (MenuScreenTests.cpp).
void RegisterMenuScreenTestScripts(cv::Image* image);
// The field messages' text log of the effect routines' tests (PlayControllerEffectTests.cpp).
void RegisterEffectTestScripts(cv::Image* image);
// field events and scene actors: the unit that aims its own cell commands
// (PlayControllerFieldEventTests.cpp).
void RegisterCellAimTestScripts(cv::Image* image);
// level-up and unit reveal: the listener of the roster's unit updates (UnitRevealPanelTests.cpp).
void RegisterUnitRevealTestScripts(cv::Image* image);
// scene support behaviours: the main camera's probe of the streak burst (SceneMoverTests.cpp).
void RegisterSceneSupportTestScripts(cv::Image* image);
// The look panel's tagged listener probe (LookPanelTests.cpp).
void RegisterLookPanelTestScripts(cv::Image* image);
// The language list's tagged listener probe (LanguageListPanelTests.cpp).
void RegisterLanguageListTestScripts(cv::Image* image);
void RegisterSkillFxProbeScripts(cv::Image* image);
