/*
 * Starts the server connection through the shared request manager's Reconnect.
 */
#include "Game/Server/Session/AccountInfo.h"

#include "Game/Server/Transport/ServerRequestManager.h"

namespace Game
{
void AccountInfo::BeginServerSession() { ServerRequestManager::GetInstance()->Reconnect(); }
}  // namespace Game
