// The test game's assembly of this program: the game classes its tests use and their own scripts.
#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/EngineTests/Tests/GameEngineTestScripts.h"
#include "Game/Showcase/ShowcaseAssembly.h"

void RegisterBindingsTestScripts(cv::Image* image)
{
    RegisterBehaviourSingletonTestScripts(image);
    RegisterServerRequestTestScripts(image);
    RegisterUserProfileTestScripts(image);
    RegisterFieldTestScripts(image);
    RegisterPopupTestScripts(image);
    RegisterSceneTestScripts(image);
    RegisterDelegateTestScripts(image);
    RegisterMemberBindingTestScripts(image);
    RegisterBattleTestScripts(image);
    RegisterPlayHudTestScripts(image);
    RegisterMenuScreenTestScripts(image);
    RegisterEffectTestScripts(image);
    // field events and scene actors
    RegisterCellAimTestScripts(image);
    // level-up and unit reveal
    RegisterUnitRevealTestScripts(image);
    // scene support behaviours
    RegisterSceneSupportTestScripts(image);
    // the look panel
    RegisterLookPanelTestScripts(image);
    // the language list
    RegisterLanguageListTestScripts(image);
    // the skill effects' probe presenter
    RegisterSkillFxProbeScripts(image);
    // the showcase assembly's classes, which the player registers as an assembly of their own
    Showcase::RegisterShowcaseAssembly(image);
}
