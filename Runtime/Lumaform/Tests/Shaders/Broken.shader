# A pass whose {BROKEN_ON} variant does not link on the device; {} does.
shader Test/Broken
subshader
  pass MAIN
    state zTest 8
    state culling 0
    variant Keywords.glsl
    variant Broken.glsl unchecked BROKEN_ON
  end
end
