# An opaque shader of the legacy deferred lighting path: its base and final passes beside its
# forward base pass. (The fixture program of the cube-face sky serves: the draw tests read the
# passes, not the pixels.)
shader Test/LegacyDeferredLit
property _Tint "Tint" color 1 1 1 1
subshader
  tag RenderType Opaque
  pass PREPASSBASE
    statetag LightMode PrePassBase
    variant SkyFaces.glsl
  end
  pass PREPASSFINAL
    statetag LightMode PrePassFinal
    variant SkyFaces.glsl
  end
  pass BASE
    statetag LightMode ForwardBase
    variant SkyFaces.glsl
  end
end
