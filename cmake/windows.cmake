# What the Windows build of every target shares (cross-built with mingw-w64, see
# mingw-w64-x86_64.cmake).

# Resource scripts (the module's bitmaps, layout and version), compiled by windres.
enable_language(RC)

# The Windows API's wide (UTF-16) functions: without these the unsuffixed names are the
# ANSI ones, which read and write file names in the system's code page.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)

# GCC cannot align the Windows x64 stack beyond 16 bytes, yet spills AVX registers with
# aligned moves; the assembler turns every aligned vector move into an unaligned one,
# which costs nothing on aligned data.
add_compile_options(-Wa,-muse-unaligned-vector-move)

# libgcc, libstdc++ and winpthreads linked in: the module and the programs import only
# Windows' own DLLs, so nothing needs to be installed beside them.
add_link_options(-static)

# Build-time programs (the bitmap painter, zthost writing moduleinfo.json and the
# presets) run on the build machine: their outputs come from a native build of this tree.
set(ZT_NATIVE_BUILD_DIR "" CACHE PATH "Native build of this tree whose build-time outputs the cross build takes")
if(NOT ZT_NATIVE_BUILD_DIR OR NOT EXISTS "${ZT_NATIVE_BUILD_DIR}/ztSynth.vst3/Contents/Resources/background.png")
    message(FATAL_ERROR "The Windows build takes the editor's bitmaps, moduleinfo.json and the "
                        "factory presets from a native build: build one first and pass "
                        "-DZT_NATIVE_BUILD_DIR=<its folder> (scripts/build-windows.sh does both)")
endif()
set(ZT_NATIVE_RESOURCES_DIR ${ZT_NATIVE_BUILD_DIR}/ztSynth.vst3/Contents/Resources)

# Windows programs (tests, build checks) run under wine in a prefix of this build's own.
set(ZT_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                     WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)

# Windows programs that show windows (the editor's tests) run under wine-gui-run: a
# display (a private Xvfb), and a prefix of their own set up for drawing and fonts.
set(ZT_WINE_GUI_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix-gui)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-gui-run.sh.in ${CMAKE_BINARY_DIR}/wine-gui-run @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                     WORLD_EXECUTE)
set(ZT_WINE_GUI_RUN ${CMAKE_BINARY_DIR}/wine-gui-run)

# XmlLite (the UI description, preset meta info) ships with Windows; mingw-w64 has its
# header but no import library, so one is made from the list of its exports.
set(ZT_XMLLITE_LIB ${CMAKE_BINARY_DIR}/libxmllite.a)
add_custom_command(OUTPUT ${ZT_XMLLITE_LIB}
    COMMAND ${CMAKE_DLLTOOL} -d ${CMAKE_CURRENT_LIST_DIR}/xmllite.def -l ${ZT_XMLLITE_LIB}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/xmllite.def
    COMMENT "Making XmlLite's import library"
    VERBATIM)
add_custom_target(zt_xmllite_importlib DEPENDS ${ZT_XMLLITE_LIB})
add_library(zt_xmllite INTERFACE)
target_link_libraries(zt_xmllite INTERFACE ${ZT_XMLLITE_LIB} shlwapi)
add_dependencies(zt_xmllite zt_xmllite_importlib)
