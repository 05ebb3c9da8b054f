# No file of src/ includes a folder of a higher layer (tests/layers.sh holds the order).
add_test(NAME suite_layers COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/layers.sh ${CMAKE_SOURCE_DIR}/src)
