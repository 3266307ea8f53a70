cmake_minimum_required(VERSION 3.25)
# Compares the committed picture of the area table (DOT, docs/layers.dot) with the graph the layer
# check writes from the table of ROOT now; the graph it writes goes to OUT, to diff against DOT.
execute_process(COMMAND ${CHECK} --graph ${ROOT} RESULT_VARIABLE result OUTPUT_VARIABLE graph ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the layer check could not write the graph of ${ROOT}/cmake/Layers.txt:\n${errors}")
endif()
file(WRITE ${OUT} "${graph}")
if(EXISTS ${DOT})
  file(READ ${DOT} committed)
else()
  set(committed "")
endif()
if(NOT graph STREQUAL committed)
  message(FATAL_ERROR "${DOT} does not show ${ROOT}/cmake/Layers.txt (the table's graph: ${OUT}). From the "
                      "source root, write it again and draw it:\n"
                      "  <build>/Tools/LayerCheck/vexra-layer-check --graph . > docs/layers.dot\n"
                      "  dot -Tsvg docs/layers.dot -o docs/layers.svg")
endif()
