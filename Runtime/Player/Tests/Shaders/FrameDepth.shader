# The camera's depth texture as grey: linear depth from the camera (0) to its far plane (1).
shader Hidden/Test/FrameDepth
property _MainTex "Texture" texture white 2
subshader
  pass
    state zTest 8
    state zWrite 0
    state culling 0
    variant FrameFilters.glsl DEPTH
  end
end
