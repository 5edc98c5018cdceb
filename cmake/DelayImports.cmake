# Import libraries that load their DLL at the first call into it instead of at start-up. Every
# DLL a program imports is loaded and initialised before WinMain, and torn down at exit, whether
# the run needs it or not: a windowed OpenGL run needs neither D3DX (which brings the shader
# compiler and COM with it) nor the common dialogs (which bring the shell and the printer
# spooler). Each library lists, in cmake/delay/<dll>.def, the functions the programs call; a
# function missing from the list still links, from the ordinary import library, and then loads
# its DLL at start-up again.
find_program(VANTOR_DLLTOOL NAMES x86_64-w64-mingw32-dlltool dlltool REQUIRED)

# Makes the imported library `target` (lib<target>.a in the build tree) from cmake/delay/<dll>.def.
function(vantor_delay_import target dll)
    set(definitions "${PROJECT_SOURCE_DIR}/cmake/delay/${dll}.def")
    set(library "${PROJECT_BINARY_DIR}/delay/lib${target}.a")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${definitions}")
    file(MAKE_DIRECTORY "${PROJECT_BINARY_DIR}/delay")
    execute_process(
        COMMAND "${VANTOR_DLLTOOL}" --input-def "${definitions}" --dllname "${dll}.dll"
                --output-delaylib "${library}"
        WORKING_DIRECTORY "${PROJECT_BINARY_DIR}/delay"
        RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "dlltool could not make the delay-load library of ${dll}.dll")
    endif()
    add_library(${target} STATIC IMPORTED GLOBAL)
    set_target_properties(${target} PROPERTIES IMPORTED_LOCATION "${library}")
endfunction()
