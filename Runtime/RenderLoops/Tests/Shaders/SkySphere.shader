# A procedural sky drawn on the sphere: one pass of light mode always, and a shadow-caster pass
# the sky never draws.
shader Test/SkySphere
property _SkyTint "Sky" color 0 0 1 1
property _GroundTint "Ground" color 0 1 0 1
subshader
  tag Queue Background
  pass SKY
    state zTest 4
    state zWrite 0
    state culling 0
    variant SkySphere.glsl
  end
  pass CASTER
    statetag LightMode ShadowCaster
    state zTest 4
    state zWrite 0
    state culling 0
    variant SkySphere.glsl
  end
end
