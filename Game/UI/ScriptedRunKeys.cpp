/*
 * Turns number keys into calls of a screen's press and report steps, and answers confirmations for
 * the same runs. Update takes the caller's reportKey by reference, so a key set by a press
 * survives across frames until its answers are in. PressOnly runs the same loop with no report
 * step.
 */
#include "Game/UI/ScriptedRunKeys.h"

#include "Game/Server/ServerClient.h"
#include "Game/UI/MessageBoxManager.h"
#include "ScriptingAPI/EngineClasses.h"

namespace Game
{
void ScriptedRunKeys::Update(int32_t keyCount, int32_t& reportKey, void* self, Step press, Step report, Step between)
{
    ServerClient* client = ServerClient::Instance();
    for (int32_t key = 1; key <= keyCount; ++key)
        if (VexraEngine::Input::GetKeyDown(48 + key))
        {
            if (client != nullptr)
                client->UpdateUntilAnswered(10.0);
            if (reportKey != 0 && report != nullptr)
                report(self, reportKey);
            // Cleared before the press, because the press step may set it again for its own
            // report.
            reportKey = 0;
            press(self, key);
        }
    if (between != nullptr)
        between(self, 0);
    if (client != nullptr && client->PendingCount() > 0)
        client->Update();
    if (reportKey != 0 && report != nullptr && (client == nullptr || client->PendingCount() == 0))
    {
        report(self, reportKey);
        reportKey = 0;
    }
}

void ScriptedRunKeys::PressOnly(int32_t keyCount, void* self, Step press)
{
    int32_t noReport = 0;
    Update(keyCount, noReport, self, press, nullptr);
}

void ScriptedRunKeys::AcceptConfirmation()
{
    MessageBoxManager* boxes = MessageBoxManager::GetExisting();
    if (boxes != nullptr && boxes->IsShowing())
        boxes->OnFirstButton();
    else if (MessageDialog* confirm = MessageBoxManager::LastDialog(); confirm != nullptr && confirm->onConfirm != nullptr)
    {
        // Marked closed first, so the callback already finds the dialog closed.
        confirm->open = false;
        confirm->onConfirm->Invoke();
    }
}
}  // namespace Game
