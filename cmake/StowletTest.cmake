# stowlet_add_test(<name> SOURCES <files...> LIBS <layers...>)
# Builds one QtTest executable and registers it with CTest, headless.
function(stowlet_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE stowlet_testsystem Qt6::Test ${ARG_LIBS})
    target_compile_definitions(${name} PRIVATE
        STOWLET_EXAMPLES="${PROJECT_SOURCE_DIR}/examples")
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
        TIMEOUT 600)
endfunction()
