# Makes the Windows packages from a Windows build: the installer (NSIS) and the zip.
# Run through the script each Windows build writes, which sets the build's names, version
# and paths first (see CMakeLists.txt here):
#   cmake -DZT_PACKAGE_OUT=<folder> -P <build>/packaging/windows/packages.cmake
# Both packages are made from one staged tree, which is the zip's content as it stands:
#   <name>/ztSynth.vst3/                  the bundle, folder icon included
#   <name>/VST3 Presets/<vendor>/<plug-in>/<category>/*.vstpreset
#   <name>/zthost.exe README.txt LICENSE.txt INSTALL.txt
# The texts get Windows line ends, for Notepad's sake. Each package gets a .sha256 file
# beside it, as CPack writes for the Linux ones.

if(NOT ZT_PACKAGE_OUT)
    message(FATAL_ERROR "give the folder for the packages: -DZT_PACKAGE_OUT=<folder>")
endif()
get_filename_component(out "${ZT_PACKAGE_OUT}" ABSOLUTE)

set(name ${ZT_PACKAGE_NAME}-${ZT_VERSION}-windows-x64)
set(setup ${name}-setup.exe)
set(work "${out}/${name}.stage")
set(stage "${work}/${name}")

# A bundle that misses a file (a build older than the folder icon, say) is no release.
foreach(piece Contents/x86_64-win/${ZT_BUNDLE_NAME} Contents/Resources/moduleinfo.json
              desktop.ini PlugIn.ico)
    if(NOT EXISTS "${ZT_BUNDLE_DIR}/${piece}")
        message(FATAL_ERROR "${ZT_BUNDLE_DIR} has no ${piece}: build the Windows tree first")
    endif()
endforeach()
foreach(file "${ZT_PRESETS_DIR}/${ZT_VENDOR}/${ZT_PLUGIN_NAME}" "${ZT_PROGRAM}")
    if(NOT EXISTS "${file}")
        message(FATAL_ERROR "no ${file}: build the native and the Windows tree first")
    endif()
endforeach()

file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${stage}")
file(COPY "${ZT_BUNDLE_DIR}" DESTINATION "${stage}")
file(COPY "${ZT_PRESETS_DIR}/" DESTINATION "${stage}/VST3 Presets")
# The program without its symbols, as the module is linked.
get_filename_component(program "${ZT_PROGRAM}" NAME)
execute_process(COMMAND "${ZT_STRIP}" -o "${stage}/${program}" "${ZT_PROGRAM}"
                RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "could not strip ${ZT_PROGRAM}")
endif()

# to_crlf(<source> <target>): a text file with Windows line ends.
function(to_crlf source target)
    file(READ "${source}" text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE "${target}" "${text}")
endfunction()
to_crlf("${ZT_SOURCE_DIR}/README.md" "${stage}/README.txt")
to_crlf("${ZT_SOURCE_DIR}/LICENSE" "${stage}/LICENSE.txt")
set(ZT_SETUP_FILE ${setup})
set(ZT_PROGRAM_NAME ${program})
configure_file("${CMAKE_CURRENT_LIST_DIR}/INSTALL.txt.in" "${stage}/INSTALL.txt" @ONLY
               NEWLINE_STYLE CRLF)

# What the installer puts on the disk, in KiB as the uninstall entry gives it: all of
# the stage but INSTALL.txt, which is for copying by hand.
file(GLOB_RECURSE installed LIST_DIRECTORIES false "${stage}/*")
list(REMOVE_ITEM installed "${stage}/INSTALL.txt")
set(bytes 0)
foreach(file IN LISTS installed)
    file(SIZE "${file}" size)
    math(EXPR bytes "${bytes} + ${size}")
endforeach()
math(EXPR kib "(${bytes} + 1023) / 1024")

# packages_sha256(<file>): <file>.sha256 as sha256sum -c reads it.
function(packages_sha256 file)
    file(SHA256 "${file}" hash)
    get_filename_component(file_name "${file}" NAME)
    file(WRITE "${file}.sha256" "${hash}  ${file_name}\n")
endfunction()

file(REMOVE "${out}/${name}.zip" "${out}/${setup}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${out}/${name}.zip" --format=zip "${name}"
                WORKING_DIRECTORY "${work}" RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "could not make ${name}.zip")
endif()
packages_sha256("${out}/${name}.zip")

execute_process(
    COMMAND "${ZT_MAKENSIS}" -V2 -NOCD
            "-DVERSION=${ZT_VERSION}" "-DCLASS_VERSION=${ZT_CLASS_VERSION}"
            "-DVENDOR=${ZT_VENDOR}" "-DPLUGIN_NAME=${ZT_PLUGIN_NAME}" "-DURL=${ZT_VENDOR_URL}"
            "-DBUNDLE=${ZT_BUNDLE_NAME}" "-DPROGRAM=${program}" "-DSTAGE=${stage}"
            "-DICON=${stage}/${ZT_BUNDLE_NAME}/PlugIn.ico" "-DOUTFILE=${out}/${setup}"
            "-DESTIMATED_KB=${kib}"
            "${CMAKE_CURRENT_LIST_DIR}/installer.nsi"
    RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "makensis could not make ${setup}")
endif()
packages_sha256("${out}/${setup}")

file(REMOVE_RECURSE "${work}")
message(STATUS "Windows packages: ${out}/${setup} ${out}/${name}.zip")
