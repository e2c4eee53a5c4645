# tavrel_embed(<target> <name> PREFIX <prefix> BASE <folder> FILES <file>...)
#
# Compiles files, which may be products of the build, into <target>. base::embedded("<prefix>/<path below BASE>")
# returns their bytes.
function(tavrel_embed target name)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "PREFIX;BASE" "FILES")
    foreach(file IN LISTS arg_FILES)
        file(RELATIVE_PATH alias ${arg_BASE} ${file})
        set_source_files_properties(${file} PROPERTIES QT_RESOURCE_ALIAS ${alias})
    endforeach()
    # Stored uncompressed, so that the bytes can be handed out in place.
    qt_add_resources(${target} ${name} PREFIX /${arg_PREFIX} FILES ${arg_FILES} OPTIONS --no-compress)
endfunction()
