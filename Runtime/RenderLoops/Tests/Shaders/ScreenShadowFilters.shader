# A screen-space shadow collector of three sub-shaders: a plain one, one tagged for soft shadows and
# one for the inverse projection in the fragment stage (the tests read which one is chosen).
shader Hidden/Test/ScreenShadowFilters
subshader
  pass
    variant SkyFaces.glsl
  end
end
subshader
  tag ShadowmapFilter PCF_5x5
  pass
    variant SkyFaces.glsl
  end
end
subshader
  tag ShadowmapFilter HardShadow_FORCE_INV_PROJECTION_IN_PS
  pass
    variant SkyFaces.glsl
  end
end
