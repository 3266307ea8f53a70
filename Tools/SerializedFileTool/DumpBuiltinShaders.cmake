# Writes the built-in resource file of the built shaders in both byte orders and checks that the
# field dumps show every shader field by field (and the fonts, the spot cookie texture and the
# development watermark, the engine logo's texture and sprite and the default control sprites beside
# them), identically in both.
file(MAKE_DIRECTORY ${WORK})
set(dumps)
foreach(order little big)
  set(out ${WORK}/builtin-${order}.assets)
  execute_process(COMMAND ${TOOL} write ${SOURCE} ${out} --${order} RESULT_VARIABLE result ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "write ${out}: ${error}")
  endif()
  execute_process(COMMAND ${TOOL} dump ${out} --fields RESULT_VARIABLE result OUTPUT_VARIABLE dump ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "dump ${out}: ${error}")
  endif()
  foreach(expected "endian ${order}\n" "objects 81\n" "m_Name (string) = \"Hidden/Internal-ErrorShader\""
                   "m_Name (string) = \"Hidden/Internal-Clear\"" "m_Name (string) = \"Hidden/BlitCopy\""
                   "m_Name (string) = \"Hidden/VR/BlitCopyFromTexArray\"" "m_Name (string) = \"Hidden/BlitCopyDepth\""
                   "m_Name (string) = \"Hidden/Internal-StencilWrite\"" "m_Name (string) = \"Standard\"" "m_Name (string) = \"GUI/Text Shader\"" "m_Name (string) = \"UI/Default\"" "m_Name (string) = \"UI/DefaultETC1\"" "m_Name (string) = \"Game/TileOverlay\"" "m_Name (string) = \"Game/FieldLit\"" "m_Name (string) = \"Game/FieldMarker\"" "m_Name (string) = \"Game/PolylineBand\"" "m_Name (string) = \"Game/SegmentBand\"" "m_Name (string) = \"Hidden/Internal-GUITexture\"" "m_Name (string) = \"Hidden/Internal-GUITextureClip\""
                   "m_Name (string) = \"Hidden/Internal-GUITextureBlit\"" "m_Name (string) = \"Hidden/Internal-GUITextureClipText\"" "m_Name (string) = \"Hidden/CubeBlend\"" "m_Name (string) = \"Hidden/CubeCopy\"" "m_Name (string) = \"Hidden/CubeBlur\"" "m_Name (string) = \"Hidden/Internal-ScreenSpaceShadows\"" "m_Name (string) = \"Hidden/Internal-DeferredShading\"" "m_Name (string) = \"Hidden/Internal-PrePassLighting\"" "m_Name (string) = \"Hidden/Internal-CombineDepthNormals\"" "m_Name (string) = \"Hidden/Internal-MotionVectors\"" "m_Name (string) = \"Hidden/Internal-DeferredReflections\"" "m_Name (string) = \"Arial\"" "m_Name (string) = \"Font Texture\"" "m_Name (string) = \"Font Material\"" "m_Name (string) = \"Soft.psd\"" "m_Name (string) = \"VexraWaterMark-dev.png\""
                   "m_Name (string) = \"VexraSplash-cube.png\"" "m_Name (string) = \"icosphere.fbx\"" "m_Name (string) = \"pyramid.fbx\"" "m_PixelsToUnits (float) = 100" "m_PathID (SInt64) = 10403"
                   "m_Name (string) = \"UIControls/Standard.png\"" "m_Name (string) = \"UIControls/ViewMask.png\""
                   "m_PathID (SInt64) = 10916"
                   "name (string) = \"_StencilRef\"" "first (string) = \"RenderType\"" "platforms (vector) count 2"
                   "data (unsigned int) = 9" "data (unsigned int) = 14" "m_ShaderIsBaked (bool) = 1")
    string(FIND "${dump}" "${expected}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "dump of ${out} lacks '${expected}':\n${dump}")
    endif()
  endforeach()
  # The fields from the first object on: the same text in both byte orders.
  string(FIND "${dump}" "object 17\n" start)
  string(SUBSTRING "${dump}" ${start} -1 fields)
  list(APPEND dumps "${fields}")
endforeach()
list(GET dumps 0 little)
list(GET dumps 1 big)
if(NOT little STREQUAL big)
  message(FATAL_ERROR "the big-endian file's fields differ from the little-endian file's")
endif()
