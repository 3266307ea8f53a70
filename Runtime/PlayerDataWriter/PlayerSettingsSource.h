#pragma once
// The splash members and a few player members of the player settings from text, for the bundle
// writer and tests: one member a line, its stored name and its value, '#' starting a comment.
// Members left out keep the values the caller set.
//
//     defaultScreenOrientation 3                      # 0 portrait, 1 upside down, 2 landscape right,
//                                                     # 3 landscape left, 4 auto-rotation
//     allowedAutorotateToPortrait 0                   # 0 or 1; also ...PortraitUpsideDown,
//                                                     # ...LandscapeRight, ...LandscapeLeft
//     m_StackTraceTypes 1 1 0 0 1 1                   # per log type (error, assert, warning, log,
//                                                     # exception, sixth): 0 none, 1 script only, 2 full
//
//     m_ShowVexraSplashScreen 1                       # 0 or 1; also m_ShowVexraSplashLogo
//     m_SplashScreenLogoStyle 1                       # also m_SplashScreenAnimation, m_SplashScreenDrawMode
//     m_SplashScreenOverlayOpacity 0.5                # also the two zooms and the two aspects
//     m_SplashScreenBackgroundColor 0.1 0.2 0.3 1     # r g b a
//     m_SplashScreenBackgroundLandscapeUvs 0 0 1 1    # x y width height; also ...PortraitUvs
//     m_SplashScreenBackgroundLandscape sky.texture   # a ".texture" source; also ...Portrait
//     m_SplashScreenLogos studio.texture 3            # one logo entry a line, in order: a sprite
//                                                     # over the whole texture, shown 3 s
//
// The texture members name a source file the caller turns into a texture (its instance id), a
// logo entry one it turns into a sprite over the whole texture.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"

class PlayerSettings;

// The instance id of the texture (or the logo's sprite) made from the source file; 0 with the
// reason in error.
using SplashTextureMaker = int32_t (*)(const core::string& file, core::string& error, void* userData);

// Fills the settings (the splash members through EditSplashScreen) from the text; false with "<sourceName> line N: ..." in error (the members of the
// lines before it are set).
bool ReadPlayerSettingsSource(const core::string& text, const char* sourceName, PlayerSettings& settings,
                              SplashTextureMaker makeTexture, SplashTextureMaker makeLogo, void* userData,
                              core::string& error);
