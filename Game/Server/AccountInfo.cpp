/*
 * Starts a server session by having the request manager reconnect.
 */
#include "Game/Server/AccountInfo.h"

#include "Game/Server/ServerRequestManager.h"

namespace Game
{
void AccountInfo::BeginServerSession() { ServerRequestManager::GetInstance()->Reconnect(); }
}  // namespace Game
