# An image filter: one minus the source's colour.
shader Hidden/Test/FrameInvert
property _MainTex "Texture" texture white 2
subshader
  pass
    state zTest 8
    state zWrite 0
    state culling 0
    variant FrameFilters.glsl INVERT
  end
end
