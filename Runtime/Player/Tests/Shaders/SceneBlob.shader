# The projector frame test's blob shadow: multiplied onto the receivers, drawn over their depth.
shader Test/SceneBlob
subshader
  tag Queue Transparent
  pass
    state zTest 4
    state zWrite 0
    state culling 0
    state rtBlend0.srcBlend 0
    state rtBlend0.destBlend 3
    variant SceneBlob.glsl
  end
end
