# A replacement shader: one sub-shader for opaque and one for transparent render types.
shader Test/ReplaceByType
property _Tint "Tint" color 1 1 1 1
subshader
  tag RenderType Opaque
  pass OPAQUE
    variant SkyFaces.glsl
  end
end
subshader
  tag RenderType Transparent
  pass TRANSPARENT
    variant SkyFaces.glsl
  end
end
