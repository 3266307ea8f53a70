#pragma once
// A small player data folder written with our serialized-file writer: "globalgamemanagers" with
// every manager the player cannot run without (Runtime/Objects/ManagerSlots.h: the build settings
// listing one scene, the scripting manager with the engine assembly alone) and the audio manager,
// "globalgamemanagers.assets" with the preload data, and the first scene "level0" with one game
// object and its transform. Needs the player's classes registered.
#include "Runtime/Core/Containers/String.h"

// False (with the reason in error) when a file cannot be written.
bool WritePlayerDataFixture(const core::string& folder, core::string& error);

// The sample bundle: <bundle>/Data with the same managers (the build settings listing the scenes
// "level0", "level1"), the delayed-call manager, the scripting manager and the initialize-on-load
// lists from "<sources>/initialize-on-load.txt"; each scene from its text source
// "<sources>/levelN.scene" (one game object a line: "name" or "name parent", then optionally
// "@x,y,z" and "layer=", "tag=", "active=" settings; "+ Namespace.Class field=value ..." adds a script behaviour to the game object above
// it, "+ Class setting=value ..." an engine component; "#" starts a comment) with its
// "sharedassetsN.assets" holding the clips, meshes, textures and materials the components name
// (the audio in "sharedassetsN.resource"); the script assets in "globalgamemanagers.assets"; and
// <bundle>/Managed for the scripting runtime; "<sources>/Info.plist", when there is one, is copied
// to <bundle>/Info.plist. "<sources>/build-settings.txt", when there is one, lists the scenes in
// build order (scene i read from "<name>.scene", written as "leveli"), the scripts' assemblies, the
// layer and tag names and the prefab resources ("resources/<path>.prefab", each in its own
// "resourcesN.assets" and listed in the resource manager): Samples/Bundle/README.md. A bad source
// line fails with its file and line.
bool WriteSampleBundle(const core::string& sources, const core::string& bundle, core::string& error);

// The sample bundle written into a fresh folder under /tmp for a test, read through the file
// system (created here when there is none) and a new persistent manager.
struct SampleBundleFolder
{
    // Writes the bundle and loads its global managers' assets, as the player's start-up does.
    // False (with the reason in error) when the folder or a file cannot be written or loaded.
    bool Create(const core::string& sources, core::string& error);
    // The same over a bundle an earlier Create wrote (and Close kept): its global managers'
    // assets loaded again, nothing written.
    bool Open(const core::string& written, core::string& error);
    // Create's bundle of the sources written once a process: the first call writes it, the later
    // ones Open it again; the folder goes when the process ends. For tests that read the same
    // bundle and write nothing into it: they end with Close, never Remove.
    bool OpenShared(const core::string& sources, core::string& error);
    // Once the objects loaded from it are gone: the persistent manager, the file system when it
    // was made here, and the folder.
    void Remove();
    // The same, but the folder stays for a later Open (its owner deletes it).
    void Close();
    // <folder>/Data/<file>, as the persistent manager names the bundle's files.
    core::string Data(const char* file) const;

    core::string folder;
    bool ownFileSystem = false;

private:
    void StartManagers();
    void StopManagers();
    bool LoadGlobalAssets(core::string& error);
};
