shader Test/ChainC
subshader
  lod 100
  pass C
    state zTest 8
    state culling 0
    variant Keywords.glsl
  end
end
