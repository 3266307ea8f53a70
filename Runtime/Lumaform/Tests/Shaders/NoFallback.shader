# A shader whose only variant does not link and that has no fallback: it draws with the error shader.
shader Test/NoFallback
subshader
  pass MAIN
    state zTest 8
    state culling 0
    variant Broken.glsl unchecked
  end
end
