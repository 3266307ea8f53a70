/*
 * Keeps track of the current field manager and of the characters registered with it. Awake and
 * OnDestroy maintain the pointer that Find reads. RegisterCharacter collects names and talk
 * points, and SetTalkVisibleAll later walks those talk points.
 */
#include "Game/Field/FieldManager.h"

#include "Game/Field/FieldTalkPoints.h"
#include "Game/Field/FieldUiLink.h"
#include "Kits/Corvic/Runtime.h"
#include "ScriptingAPI/ManagedAssert.h"

namespace Game
{
namespace
{
struct FieldStatics
{
    FieldManager* current = nullptr;
};
FieldStatics& FieldState() { return cv::Statics<FieldStatics>(); }
}  // namespace

FieldManager* FieldManager::Find()
{
    cv::Ref<FieldManager> current(FieldState().current);
    return current != nullptr ? current.Get() : nullptr;
}

void FieldManager::Awake() { FieldState().current = this; }

void FieldManager::OnDestroy()
{
    // With two managers, the older one's destruction must not clear the pointer the newer one has
    // set.
    if (FieldState().current == this)
        FieldState().current = nullptr;
}

void FieldManager::RegisterCharacter(cv::Str characterName, VexraEngine::Transform* character)
{
    VEXRA_ASSERT_MAIN_THREAD();
    // Both lists are created together, so a null check on either covers both.
    if (registeredNames == nullptr)
    {
        registeredNames = cv::New<cv::List<cv::Str>>();
        talkPoints = cv::New<cv::List<NpcTalkPoint*>>();
    }
    // The name is kept even without a talk point, so indexes in the two lists need not match.
    registeredNames->Add(characterName);
    NpcTalkPoint* talkPoint = ComponentOf<NpcTalkPoint>(character);
    if (talkPoint == nullptr)
        return;
    talkPoints->Add(talkPoint);
    talkPoint->Setup(cv::BindStatic<&FieldUiLink::OpenFieldTalk>(), cv::Str(kLinePrefix) + characterName,
                     markerPrefab.Get());
}

void FieldManager::SetTalkVisibleAll(bool show)
{
    if (talkPoints == nullptr)
        return;
    for (int32_t i = 0; i < talkPoints->get_Count(); ++i)
        if (cv::Ref<NpcTalkPoint> talkPoint(talkPoints->get_Item(i)); talkPoint != nullptr)
            talkPoint->SetTalkVisible(show);
}
}  // namespace Game
