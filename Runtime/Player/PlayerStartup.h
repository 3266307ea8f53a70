#pragma once
// The player services' ordered start-up registration list: the records of the module callback
// block, the native plug-in list, the plug-in interface registry and the asset reference storage,
// entered in this order. Runs once per process; engine start-up calls it after the core's list
// (RegisterCoreStartupRecords) and before RunInitCallbacks.
void RegisterPlayerStartupRecords();
