# tavrel_layer(<name> [SOURCES <file>...] [PUBLIC <target>...] [PRIVATE <target>...])
#
# Makes the current folder the static library tavrel_<name>. Without SOURCES it takes every C++ file below the folder.
#
# Headers are included as "<name>/file.h" through a folder that holds a link to this layer alone, so a layer that
# does not depend on this one cannot include it.
function(tavrel_layer name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;PUBLIC;PRIVATE")
    if(NOT arg_SOURCES)
        file(GLOB_RECURSE arg_SOURCES CONFIGURE_DEPENDS *.cpp *.h)
    endif()

    set(include_dir ${PROJECT_BINARY_DIR}/layers/${name})
    file(MAKE_DIRECTORY ${include_dir})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${include_dir}/${name} SYMBOLIC)

    add_library(tavrel_${name} STATIC ${arg_SOURCES})
    set_property(GLOBAL APPEND PROPERTY TAVREL_LAYERS tavrel_${name})
    target_include_directories(tavrel_${name} PUBLIC ${include_dir})
    target_link_libraries(tavrel_${name} PUBLIC ${arg_PUBLIC} PRIVATE ${arg_PRIVATE})
endfunction()
