# The graphics settings' light halo shader of the halo frame test: one additive pass.
shader Hidden/Test/SceneHalo
subshader
  pass
    state zTest 4
    state zWrite 0
    state culling 0
    state rtBlend0.srcBlend 1
    state rtBlend0.destBlend 1
    variant SceneHalo.glsl
  end
end
