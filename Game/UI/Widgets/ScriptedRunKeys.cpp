/*
 * Drives a scripted run from number keys: each press settles outstanding requests and the previous
 * key's report before its own step runs, and later frames pump the client until the new key can
 * report. The caller owns reportKey, which carries the waiting key from frame to frame, with 0 for
 * none.
 */
#include "Game/UI/Widgets/ScriptedRunKeys.h"

#include "Game/Server/Transport/ServerClient.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "ScriptingAPI/InputClasses.h"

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
            // Cleared before the press, so a key that the press step stores in the caller's
            // variable survives for the report below.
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
    // A zero key and no report step keep both report branches of Update from running.
    int32_t noReport = 0;
    Update(keyCount, noReport, self, press, nullptr);
}

cv::Str ScriptedRunKeys::LastMessageKey()
{
    const cv::Str last = MessageBoxManager::LastKey();
    return last.IsNull() ? cv::Str(CV_LIT(u"-")) : last;
}

void ScriptedRunKeys::ConfirmLastDialog()
{
    MessageBoxManager* boxes = MessageBoxManager::GetExisting();
    if (boxes != nullptr && boxes->IsShowing())
        boxes->OnFirstButton();
    else if (MessageDialog* dialog = MessageBoxManager::LastDialog(); dialog != nullptr && dialog->onConfirm != nullptr)
    {
        // Marked closed before the callback runs, so the callback already finds the dialog closed.
        dialog->open = false;
        dialog->onConfirm->Invoke();
    }
}
}  // namespace Game
