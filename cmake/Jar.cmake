find_package(Java 17 REQUIRED COMPONENTS Development)

# tavrel_jar(<jar> SOURCES <file>... [RESOURCES <folder>] [CLASSPATH <jar>] [RELOCATE <package> <new package>])
#
# Adds the rule that builds <jar>. With one JDK, the same sources give the same bytes in any folder and at any time.
function(tavrel_jar jar)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "RESOURCES;CLASSPATH" "SOURCES;RELOCATE")
    if(arg_RESOURCES)
        file(GLOB_RECURSE resources CONFIGURE_DEPENDS ${arg_RESOURCES}/*)
    endif()
    set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/BuildJar.cmake)
    add_custom_command(OUTPUT ${jar}
        COMMAND ${CMAKE_COMMAND} -DJAVAC=${Java_JAVAC_EXECUTABLE} -DJAR=${Java_JAR_EXECUTABLE} -DOUTPUT=${jar}
            -DWARNINGS_AS_ERRORS=${TAVREL_WARNINGS_AS_ERRORS}
            "-DSOURCES=${arg_SOURCES}" -DRESOURCES=${arg_RESOURCES} -DCLASSPATH=${arg_CLASSPATH}
            "-DRELOCATE=${arg_RELOCATE}" -P ${script}
        DEPENDS ${script} ${arg_SOURCES} ${resources} ${arg_CLASSPATH}
        VERBATIM)
endfunction()
