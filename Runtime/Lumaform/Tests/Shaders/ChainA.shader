# The fallback chain A -> B -> C: each has one subshader of its own LOD.
shader Test/ChainA
fallback Test/ChainB
subshader
  lod 300
  pass A
    state zTest 8
    state culling 0
    variant Keywords.glsl RED_ON
  end
end
