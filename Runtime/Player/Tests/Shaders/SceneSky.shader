# The acceptance scene's sky: a sphere pass in _Color above the horizon, darker below it.
shader Test/SceneSky
property _Color "Sky" color 0.3 0.5 0.9 1
subshader
  tag Queue Background
  pass SKY
    state zTest 4
    state zWrite 0
    state culling 0
    variant SceneSky.glsl
  end
end
