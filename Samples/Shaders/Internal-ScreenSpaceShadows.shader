# The screen-space shadow collection of directional lights (the graphics settings'
# "m_ScreenSpaceShadows"): one full-screen quad that reads the camera's depth texture, rebuilds each
# pixel's world position from its far-plane ray, picks the cascade by view depth and writes the
# light's shadow term (1 lit, the shadow strength in full shadow) into "Screenspace ShadowMap".
# Hard shadows only: no "ShadowmapFilter" sub-shaders, so every filter choice falls back to this one.
shader Hidden/Internal-ScreenSpaceShadows
subshader
  pass
    state zTest 8
    state zWrite 0
    state culling 0
    variant ScreenSpaceShadows.glsl
  end
end
