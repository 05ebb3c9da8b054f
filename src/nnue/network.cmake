# The built-in network: the one file in src/nnue/nets, taken into the engine by embedded.cpp.
# Included by every build of the engine's sources, with the path to src/ in ENGINE_SOURCE_DIR.
file(GLOB TAVREL_NETWORK_FILES CONFIGURE_DEPENDS ${ENGINE_SOURCE_DIR}/nnue/nets/*.nnue)
list(LENGTH TAVREL_NETWORK_FILES network_count)
if(NOT network_count EQUAL 1)
  message(FATAL_ERROR "src/nnue/nets must hold exactly one network file, not ${network_count}")
endif()
get_filename_component(TAVREL_NETWORK_NAME ${TAVREL_NETWORK_FILES} NAME)
set_source_files_properties(${ENGINE_SOURCE_DIR}/nnue/embedded.cpp PROPERTIES
  COMPILE_DEFINITIONS "TAVREL_NETWORK_FILE=\"${TAVREL_NETWORK_FILES}\""
  OBJECT_DEPENDS ${TAVREL_NETWORK_FILES})
set_source_files_properties(${ENGINE_SOURCE_DIR}/nnue/network.cpp PROPERTIES
  COMPILE_DEFINITIONS "TAVREL_NETWORK_NAME=\"${TAVREL_NETWORK_NAME}\"")
