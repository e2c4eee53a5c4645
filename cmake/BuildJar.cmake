# The build step of tavrel_jar, whose arguments arrive as variables.
cmake_minimum_required(VERSION 3.25)

set(work ${OUTPUT}.work)
file(REMOVE_RECURSE ${work} ${OUTPUT})

foreach(source IN LISTS SOURCES)
    file(READ ${source} text)
    if(RELOCATE)
        string(REPLACE ${RELOCATE} text "${text}")
    endif()
    cmake_path(GET source FILENAME name)
    file(WRITE ${work}/sources/${name} "${text}")
    list(APPEND copies ${work}/sources/${name})
endforeach()

if(NOT CLASSPATH)
    set(CLASSPATH ${work}/content)
endif()
file(MAKE_DIRECTORY ${work}/content)
if(WARNINGS_AS_ERRORS)
    set(strict -Werror)
endif()
execute_process(COMMAND_ERROR_IS_FATAL ANY
    COMMAND ${JAVAC} --release 17 -encoding UTF-8 -Xlint:all ${strict} -cp ${CLASSPATH} -d ${work}/content ${copies})
if(RESOURCES)
    file(COPY ${RESOURCES}/ DESTINATION ${work}/content)
endif()

# Nothing may vary: entries are sorted and carry a fixed date, and the tool's own manifest would name the JDK's version.
file(GLOB_RECURSE entries RELATIVE ${work}/content ${work}/content/*)
list(SORT entries)
execute_process(COMMAND_ERROR_IS_FATAL ANY WORKING_DIRECTORY ${work}/content
    COMMAND ${JAR} --create --file ${OUTPUT} --no-manifest --no-compress --date=2025-01-01T00:00:00Z ${entries})
file(REMOVE_RECURSE ${work})
