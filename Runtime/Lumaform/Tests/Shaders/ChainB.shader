shader Test/ChainB
fallback Test/ChainC
subshader
  lod 200
  pass B
    state zTest 8
    state culling 0
    variant Keywords.glsl BLUE_ON
  end
end
