# Three keyword variants of one pass: {}, {RED_ON} and {BLUE_ON}.
shader Test/Keywords
property _Brightness "Brightness" float 1
subshader
  tag Queue Transparent+100
  pass MAIN
    state zTest 8
    state zWrite 0
    state culling 0
    variant Keywords.glsl
    variant Keywords.glsl RED_ON
    variant Keywords.glsl BLUE_ON
  end
end
