#pragma once
// The asset-bundle source form of vexra-serialized-file: a serialized-file source (its objects are
// the bundle's assets) with "bundle" statements that describe the AssetBundle object, which is
// written through its own transfer and the file packed as an archive's one serialized file:
//
//     bundle name crates                      # m_AssetBundleName (and m_Name)
//     bundle dependency shared                # one a line, in order
//     bundle scenes yes                       # m_IsStreamedSceneAssetBundle (container keys are scenes)
//     bundle compatibility 1                  # m_RuntimeCompatibility (1 when not given)
//     bundle preload 2 3 4                    # path ids appended to m_PreloadTable (0: null)
//     bundle asset assets/crate.prefab 2 0 3  # a container entry: key, asset path id, preload run
//     bundle main 2 0 3                       # m_MainAsset
//     bundle object 1                         # the bundle object's path id (1 when not given)
//     bundle node CAB-crates                  # the archive node of the file ("CAB-" + name)
//     bundle compression lz4                  # or none (stored)
#include "Runtime/Core/Containers/String.h"

// Writes the archive; false with the reason in error.
bool WriteAssetBundleFromSource(const core::string& sourcePath, const core::string& archivePath, core::string& error);
