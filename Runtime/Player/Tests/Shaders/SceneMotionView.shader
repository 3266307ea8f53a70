# The motion-vector texture as eight-bit colour for reading back (FrameFilters.glsl, MOTION).
shader Test/SceneMotionView
property _MainTex "Texture" texture white 2
subshader
  pass
    state zTest 8
    state zWrite 0
    state culling 0
    variant FrameFilters.glsl MOTION
  end
end
