# cmake -DTREE=DIR -DTARGET="T;..." -DOPTIONS="..." -P build.cmake: configures the project
# into DIR with OPTIONS and builds the targets there on every core.
get_filename_component(top ${CMAKE_CURRENT_LIST_DIR}/../.. ABSOLUTE)
cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
separate_arguments(options UNIX_COMMAND "${OPTIONS}")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${top} -B ${TREE} --no-warn-unused-cli ${options} RESULT_VARIABLE failed)
if(NOT failed)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${TREE} -j ${cores} --target ${TARGET} RESULT_VARIABLE failed)
endif()
if(failed)
  message(FATAL_ERROR "building ${TARGET} in ${TREE} failed")
endif()
