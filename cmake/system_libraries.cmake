# The Windows libraries the programs may use, in one place.
#
# QUORVELL_SYSTEM_LIBRARIES: every library a program may import, normally or delay-loaded. Each
# ships with every supported Windows (7 to 11); the import check fails on anything else.
# QUORVELL_NOT_AT_START: those among them that are not in the system's known-library set on
# every supported Windows, so a copy lying beside the program would be loaded instead of the
# system's. They are never imported at start: they are loaded on first use, from the system folder
# only (common/library_search_win32).
# QUORVELL_DELAY_LOADED: those of them loaded through the delay-load helper. The others are bound
# by hand where they are used: GDI+ (host/ui/draw_helpers_win32), whose functions take
# floating-point arguments, which the delay-load thunks below do not keep. Also oleaut32, a known
# library, which a drawn window needs only once a screen reader asks for it (draw/accessible_win32).
set(QUORVELL_SYSTEM_LIBRARIES
  kernel32 user32 gdi32 advapi32 shell32 ole32 oleaut32 msvcrt shlwapi
  comctl32 uxtheme dwmapi gdiplus bcrypt winmm oleacc)
set(QUORVELL_NOT_AT_START comctl32 uxtheme dwmapi gdiplus bcrypt winmm oleacc)
set(QUORVELL_DELAY_LOADED comctl32 uxtheme dwmapi bcrypt winmm oleacc oleaut32)
# QUORVELL_HOST_DEFERRED: known libraries that the host alone delay-loads. Loading the window
# library at a process's start costs about as much as starting a small program, and the host's
# start needs neither before it has launched the core; a program whose QUORVELL_DEFER_WINDOWING
# property is on links them through QV_USER32 and QV_GDI32 delay-loaded, any other normally. The
# host's interface starts COM (ole32) only for a screen reader, so it links qv_delay_ole32.
set(QUORVELL_HOST_DEFERRED user32 gdi32 ole32)
set(QV_USER32 $<IF:$<BOOL:$<TARGET_PROPERTY:QUORVELL_DEFER_WINDOWING>>,qv_delay_user32,user32>)
set(QV_GDI32 $<IF:$<BOOL:$<TARGET_PROPERTY:QUORVELL_DEFER_WINDOWING>>,qv_delay_gdi32,gdi32>)

# For each delay-loaded library NAME, an imported target qv_delay_NAME standing in for the
# ordinary import library: its calls go through the delay-load helper. The binutils delay
# libraries are made by dlltool from a definition file, which lists every name the ordinary
# import library exports. Their thunks keep only the integer argument registers on a function's
# first call, so no function with floating-point arguments may be delay-loaded.
function(quorvell_delay_import_libraries)
  set(out ${CMAKE_BINARY_DIR}/delay_import)
  foreach(name IN LISTS QUORVELL_DELAY_LOADED QUORVELL_HOST_DEFERRED)
    find_library(QV_IMPORT_LIB_${name} NAMES lib${name}.a REQUIRED NO_CACHE)
    execute_process(COMMAND ${CMAKE_NM} -g ${QV_IMPORT_LIB_${name}} OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL " I __imp_[A-Za-z0-9_@?$]+" imports "${symbols}")
    list(TRANSFORM imports REPLACE " I __imp_" "")
    list(REMOVE_DUPLICATES imports)
    list(JOIN imports "\n" exports)
    set(def ${out}/${name}.def)
    set(lib ${out}/lib${name}_delay.a)
    # Written only when it changes, so a new configure does not relink everything.
    file(CONFIGURE OUTPUT ${def} CONTENT "LIBRARY ${name}.dll\nEXPORTS\n${exports}\n" @ONLY)
    if(NOT EXISTS ${lib} OR ${def} IS_NEWER_THAN ${lib})
      execute_process(COMMAND ${CMAKE_DLLTOOL} --input-def ${def} --dllname ${name}.dll --output-delaylib ${lib}
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()
    add_library(qv_delay_${name} STATIC IMPORTED GLOBAL)
    set_target_properties(qv_delay_${name} PROPERTIES IMPORTED_LOCATION ${lib})
  endforeach()
endfunction()
