# A six-sided sky: one pass per cube face.
shader Test/SkyFaces
property _Tint "Tint" color 1 0 0 1
subshader
  tag Queue Background
  pass FACE0
    state zTest 4
    state zWrite 0
    state culling 0
    variant SkyFaces.glsl
  end
  pass FACE1
    state zTest 4
    state zWrite 0
    state culling 0
    variant SkyFaces.glsl
  end
  pass FACE2
    state zTest 4
    state zWrite 0
    state culling 0
    variant SkyFaces.glsl
  end
  pass FACE3
    state zTest 4
    state zWrite 0
    state culling 0
    variant SkyFaces.glsl
  end
  pass FACE4
    state zTest 4
    state zWrite 0
    state culling 0
    variant SkyFaces.glsl
  end
  pass FACE5
    state zTest 4
    state zWrite 0
    state culling 0
    variant SkyFaces.glsl
  end
end
