/*
 * Hands a backdrop its tab prefabs in Awake, then takes it through two tab switches from Update,
 * logging the outcome of each. Both stages reach the backdrop through Backdrop(), so a run without
 * one logs a single error and shows nothing.
 */
#include "Game/UI/Hub/HubBackdropRun.h"

#include "Game/Server/Stores/ServerDataList.h"
#include "Game/UI/Hub/HubBackdrop.h"
#include "Game/UI/Hub/HubBackdropNames.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
SceneCameraBehaviour02* HubBackdropRun::Backdrop()
{
    return backdrop ? backdrop.Get() : nullptr;
}

void HubBackdropRun::Awake()
{
    // The progress count the backdrop reads at its start: that many cleared areas.
    for (int32_t i = 0; i < progress; ++i)
        ServerDataList::get_Instance()->SetValue(cv::Concat({CV_LIT(u"hub_run_area_"), cv::DecimalText(i)}), 1);
    SceneCameraBehaviour02* shown = Backdrop();
    if (shown == nullptr)
    {
        VexraEngine::Debug::LogError(CV_LIT(u"HubBackdrop: the run names no backdrop"));
        return;
    }
    // A prefab that does not load leaves null at its index, so list positions still match tab
    // numbers.
    for (int32_t tab = 0; tab < SceneCameraBehaviour02::kTabCount; ++tab)
    {
        auto* prefab = VexraEngine::Resources::Load<VexraEngine::GameObject>(
            cv::Concat({CV_LIT(HubBackdropNames::kTabPrefabPrefix), cv::DecimalText(tab)}));
        (*shown->TabPrefabs())[tab] = VexraEngine::Object::op_Implicit(prefab) ? prefab->get_transform() : nullptr;
    }
}

void HubBackdropRun::Show(int32_t tab)
{
    SceneCameraBehaviour02* shown = Backdrop();
    if (shown == nullptr)
        return;
    shown->SelectTab(tab);
    int32_t made = 0;
    // Counts the tabs that have a live instance after the switch, not just the selected one.
    for (int32_t i = 0; i < SceneCameraBehaviour02::kTabCount; ++i)
        made += VexraEngine::Object::op_Implicit((*shown->TabInstances())[i]) ? 1 : 0;
    const ColorRGBAf colour = shown->GetBackdropColour();
    VexraEngine::Debug::Log(cv::Format(CV_LIT(u"HubBackdrop: tab {0} colour {1} {2} {3}, tabs made {4}"),
                                       shown->currentTab, colour.r, colour.g, colour.b, made));
}

void HubBackdropRun::Update()
{
    if (!shown)
    {
        shown = true;
        Show(firstTab);
    }
    // An exact match, so secondTab is missed if no Update runs on that frame. If it is also the
    // first updated frame, firstTab is shown just before it.
    if (VexraEngine::Time::get_frameCount() == switchFrame)
        Show(secondTab);
}
}  // namespace Game
