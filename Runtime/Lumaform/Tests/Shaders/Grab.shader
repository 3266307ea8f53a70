# A grab pass, then a pass that draws what was grabbed.
shader Test/Grab
subshader
  grabpass
  pass SHOW
    state zTest 8
    state culling 0
    variant Grab.glsl
  end
end
