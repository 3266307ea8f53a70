# The default material's shader, kept small: the colour times the main texture.
shader Standard
fallback Hidden/Internal-ErrorShader
uses 0 17                  # the fallback, path id 17 of the built-in resource file
property _Color "Color" color 1 1 1 1
property _MainTex "Albedo" texture white 2
subshader
  tag RenderType Opaque
  lod 100
  pass FORWARD
    statetag LightMode ForwardBase
    state zTest 4
    state zWrite 1
    state culling 2
    variant Standard.glsl
  end
end
