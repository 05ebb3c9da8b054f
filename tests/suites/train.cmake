# The trainer (train/) end to end on a small made-up data set, where Debian's Python has
# PyTorch: bad data refused, the loss falls, the engine scores as the trainer does.
execute_process(COMMAND /usr/bin/python3 -c "import torch, numpy, matplotlib"
                RESULT_VARIABLE python_lacks_torch OUTPUT_QUIET ERROR_QUIET)
if(python_lacks_torch EQUAL 0)
  add_test(NAME trainer_end_to_end
           COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/train/end_to_end.py ${ENGINE}
                   $<TARGET_FILE:tavrel_train> ${CMAKE_CURRENT_BINARY_DIR}/trainer_end_to_end)
  set_tests_properties(trainer_end_to_end PROPERTIES TIMEOUT 300)
endif()
