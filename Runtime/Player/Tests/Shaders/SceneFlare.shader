# The graphics settings' lens flare shader of the flare frame test: one additive pass over
# everything drawn.
shader Hidden/Test/SceneFlare
subshader
  pass
    state zTest 8
    state zWrite 0
    state culling 0
    state rtBlend0.srcBlend 1
    state rtBlend0.destBlend 1
    variant SceneHalo.glsl FLARE
  end
end
