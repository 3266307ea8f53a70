# A transparent forward shader without a shadow-caster pass.
shader Test/ForwardTransparent
property _Tint "Tint" color 1 1 1 0.5
subshader
  tag Queue Transparent
  tag RenderType Transparent
  pass BASE
    statetag LightMode ForwardBase
    state zWrite 0
    variant SkyFaces.glsl
  end
end
