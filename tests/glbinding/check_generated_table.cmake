# Fails when the committed table of entry points is not what tools/gen_gl_function_table.py
# writes from the toolchain's headers today.
execute_process(COMMAND ${PYTHON} ${SCRIPT} --headers ${HEADERS} --output ${OUTPUT}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${SCRIPT} failed: ${result}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${COMMITTED}
                RESULT_VARIABLE differs)
if(differs)
    message(FATAL_ERROR "${COMMITTED} differs from what ${SCRIPT} writes; run the script")
endif()
