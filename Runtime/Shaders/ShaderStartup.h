#pragma once
// Enters the shader vocabulary's start-up and clean-up records into the engine's list: the property
// name registry (which resolves the names statics recorded before start-up), then the keyword table
// and the tag registry. Called from the player's ordered list of start-up registrations.
void RegisterShaderStartupRecords();
