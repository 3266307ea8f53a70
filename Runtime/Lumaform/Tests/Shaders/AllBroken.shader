# A shader whose only variant does not link: it runs on its fallback.
shader Test/AllBroken
fallback Test/Keywords
subshader
  pass MAIN
    state zTest 8
    state culling 0
    variant Broken.glsl unchecked
  end
end
