# One static library per folder of core/ and ui/, so that the build, not only a grep, holds
# the folders' order (see CONTRIBUTING, "Layers").
#
#   quillet_folder_library(NAME [DEPENDS folder libraries...] [LIBRARIES other libraries...])
#
# NAME names the folder: core_range is core/range, ui_main_window is ui/main_window. The
# library takes every .cpp and .h of its folder, so a new file needs no line in CMake, and
# links the folder libraries after DEPENDS (the folders it includes) and the LIBRARIES
# (Qt, ...). A folder may depend only on folders declared before it: they are declared
# lowest first, so none links one declared after it and no two link each other.
#
# With the tests, each folder also gets a link check, NAME_link_check: every object of the
# folder linked into an empty program against nothing but what it declares. A call into a
# folder it does not depend on then fails the build with "undefined reference", whatever
# the programs happen to link. What never reaches the linker (a type, an inline function, a
# template, a constant) cannot fail there: scripts/check-layers.sh checks the includes.
find_package(Threads REQUIRED)

function(quillet_folder_library name)
    cmake_parse_arguments(ARG "" "" "DEPENDS;LIBRARIES" ${ARGN})
    string(REGEX REPLACE "^(core|ui)_" "\\1/" folder ${name})
    if(NOT IS_DIRECTORY ${PROJECT_SOURCE_DIR}/${folder})
        message(FATAL_ERROR "${name}: there is no folder ${folder}")
    endif()
    # The core builds without Qt, and the probe program, which holds a privilege, on the core.
    if(name MATCHES "^core_" AND ARG_LIBRARIES MATCHES "Qt")
        message(FATAL_ERROR "${name}: a folder of core/ links no Qt")
    endif()
    foreach(dependency IN LISTS ARG_DEPENDS)
        if(NOT TARGET ${dependency})
            message(FATAL_ERROR "${name} depends on ${dependency}, which is not declared "
                                "before it: a folder builds only on the folders below it")
        endif()
    endforeach()

    file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp
         ${PROJECT_SOURCE_DIR}/${folder}/*.h)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} ${ARG_LIBRARIES} Threads::Threads
                                         quillet_common_cfg)

    if(BUILD_TESTING)
        add_executable(${name}_link_check ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/link_check_main.cpp)
        target_link_libraries(${name}_link_check PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}>")
        set_target_properties(${name}_link_check PROPERTIES AUTOMOC OFF
            RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/link_checks)
    endif()
endfunction()
