# An opaque shader of the deferred shading path: a G-buffer pass beside its forward base pass and
# its shadow caster. (The fixture program of the cube-face sky serves: the draw tests read the
# passes, not the pixels.)
shader Test/DeferredLit
property _Tint "Tint" color 1 1 1 1
subshader
  tag RenderType Opaque
  pass GBUFFER
    statetag LightMode Deferred
    variant SkyFaces.glsl
  end
  pass BASE
    statetag LightMode ForwardBase
    variant SkyFaces.glsl
  end
  pass CASTER
    statetag LightMode ShadowCaster
    variant SkyFaces.glsl
  end
end
