# Builds the auth mod again, later, in another folder and another time zone, and compares it with the build's own.
set(ENV{TZ} Asia/Vladivostok)
set(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/again.jar)
file(GLOB SOURCES ${PROJECT}/java/channel/*.java)
list(REVERSE SOURCES)
set(RESOURCES ${PROJECT}/java/mod)
include(${PROJECT}/cmake/BuildJar.cmake)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${BUILT} ${OUTPUT} COMMAND_ERROR_IS_FATAL ANY)
