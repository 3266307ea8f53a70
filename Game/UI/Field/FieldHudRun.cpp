/*
 * Drives the field HUD through a set of effects on a frame schedule and logs what came of them.
 * Update looks up the display and the leader afresh each frame, then tests one step after another;
 * a step fires once, in the first frame at or past its number, because its flag is set before it
 * acts. LogCutIn comes last and spreads its work over several frames with a counter. A frame of 0
 * leaves a step out, except messageFrame, which falls back to hitFrame.
 */
#include "Game/UI/Field/FieldHudRun.h"

#include "Game/Battle/BattleUnit.h"
#include "Game/Common/GameLog.h"
#include "Game/UI/Field/FieldMessageDisplay.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/UILabel.h"

namespace Game
{
void FieldHudRun::Update()
{
    FieldMessageDisplay* display = FieldMessageDisplay::FindOnField();
    if (display == nullptr)
        return;
    const int32_t frame = VexraEngine::Time::get_frameCount();
    // Stands before the leader test, so the slots are logged even while there is no leader. An
    // empty root leaves the flag clear and the count is tried again next frame.
    if (!slotsLogged && VexraEngine::Object::op_Implicit(display->slotRoot) && display->slotRoot->get_childCount() > 0)
    {
        slotsLogged = true;
        GameLog::Info(cv::Format(CV_LIT(u"FieldHudRun: {0} party slots"), display->slotRoot->get_childCount()));
    }
    BattleUnit* leader = BattleUnitList::get_Instance()->GetAt(0);
    // Holds back everything below, the cut-in included. Since the steps compare with >=, those
    // that fell due without a leader run together in the first frame that has one.
    if (leader == nullptr || !VexraEngine::Object::op_Implicit(leader->root))
        return;
    if (hitFrame > 0 && !hitsShown && frame >= hitFrame)
    {
        hitsShown = true;
        const Vector3f at = leader->root->get_position();
        display->ShowHitNumberOfKind(leader, 12, 2, at);
        display->ShowHitNumberOfKind(leader, 7, 3, at);
        display->ShowHitNumberOfKind(leader, 5, 4, at);
        GameLog::Info(CV_LIT(u"FieldHudRun: hit numbers of kinds 2, 3 and 4 over the leader"));
    }
    // With hitFrame 400 and messageFrame 0 this gives 400; with messageFrame 376 the messages come
    // first, at 376; with both 0 none are shown.
    const int32_t messagesAt = messageFrame > 0 ? messageFrame : hitFrame;
    if (messagesAt > 0 && !messagesShown && frame >= messagesAt)
    {
        messagesShown = true;
        const ColorRGBAf green(0.3f, 1.0f, 0.4f, 1.0f);
        display->ShowFloatingMessage(leader->GetControllerData(), leader->root, CV_LIT(u"+12"), green);
        display->ShowFloatingMessage(leader->GetControllerData(), leader->root, CV_LIT(u"+3"), green);
        GameLog::Info(CV_LIT(u"FieldHudRun: two floating messages over the leader"));
    }
    if (autoFrame > 0 && !autoShown && frame >= autoFrame)
    {
        autoShown = true;
        display->SetAutoMode(true);
        VexraEngine::Transform* counter = display->stepCounter;
        // Null when the counter is missing, has no child or its child 0 carries no label; the log
        // then reads "nothing".
        NGUI::UILabel* label = VexraEngine::Object::op_Implicit(counter) && counter->get_childCount() > 0
                                   ? counter->GetChild(0)->GetComponent<NGUI::UILabel>()
                                   : nullptr;
        GameLog::Info(cv::Format(CV_LIT(u"FieldHudRun: auto mode, the order strip {0}, the step counter reads {1}"),
                                 VexraEngine::Object::op_Implicit(display->orderPanel) &&
                                         display->orderPanel->get_gameObject()->get_activeSelf()
                                     ? cv::Str(CV_LIT(u"shown"))
                                     : cv::Str(CV_LIT(u"hidden")),
                                 label != nullptr ? cv::Str(label->get_text()) : cv::Str(CV_LIT(u"nothing"))));
    }
    if (controlsFrame > 0 && !controlsShown && frame >= controlsFrame)
    {
        controlsShown = true;
        display->SetControlsVisible(true);
        GameLog::Info(CV_LIT(u"FieldHudRun: the controls faded in"));
    }
    LogCutIn(display, frame);
}

void FieldHudRun::LogCutIn(FieldMessageDisplay* display, int32_t frame)
{
    VexraEngine::Transform* controls = display->controlsPanel;
    const bool controlsUp = VexraEngine::Object::op_Implicit(controls) && controls->get_gameObject()->get_activeSelf();
    if (cutInStep == 0 && cutInFrame > 0 && frame >= cutInFrame)
    {
        cutInStep = 1;
        display->PlaySingleCutIn(cutInPicture);
        GameLog::Info(cv::Format(CV_LIT(u"FieldHudRun: the cut-in \"{0}\" plays"), cutInPicture));
    }
    else if (cutInStep == 1)
    {
        // The else-if chain lets one step pass per frame: with cutInFrame 500 the start falls in
        // frame 500 and this reading in 501.
        cutInStep = 2;
        GameLog::Info(cv::Format(CV_LIT(u"FieldHudRun: during the cut-in the controls are {0}"),
                                 controlsUp ? cv::Str(CV_LIT(u"shown")) : cv::Str(CV_LIT(u"hidden"))));
    }
    else if (cutInStep == 2 && controlsUp)
    {
        cutInStep = 3;
        GameLog::Info(cv::Format(CV_LIT(u"FieldHudRun: the cut-in ended, the controls shown again{0}"),
                                 display->autoMode ? cv::Str(CV_LIT(u" in auto mode")) : cv::Str(CV_LIT(u""))));
    }
}
}  // namespace Game
