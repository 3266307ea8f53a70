# The acceptance scene's sky: the render loops' sphere sky program, _SkyTint above the horizon and
# _GroundTint below it.
shader Test/SceneSky
property _SkyTint "Sky" color 0.3 0.5 0.9 1
property _GroundTint "Ground" color 0.2 0.2 0.2 1
subshader
  tag Queue Background
  pass SKY
    state zTest 4
    state zWrite 0
    state culling 0
    variant ../../../RenderLoops/Tests/Shaders/SkySphere.glsl
  end
end
