# Runs at install time on what a package component has just installed (cmake -P style,
# included from an install(CODE) block that sets the variables below):
#   ZT_ROOT           the installed tree ($DESTDIR + prefix)
#   ZT_PLACES         the folders and files the component installed, relative to ZT_ROOT:
#                     only these are looked at, whatever else the prefix holds
#   ZT_STRIP          strip, ZT_OBJDUMP objdump
#   ZT_INSTALL_TEXT   optional: the INSTALL template to fill in with what the programs
#                     need, written to ZT_ROOT/INSTALL; ZT_VERSION goes into it too.
# Every ELF file is stripped as Debian's tools do (the symbols only make a package
# larger, and .comment names the compiler); it is found by its magic number, so files
# another part of the build adds to a bundle are included without being listed.

set(_files "")
foreach(_place IN LISTS ZT_PLACES)
    if(IS_DIRECTORY "${ZT_ROOT}/${_place}")
        file(GLOB_RECURSE _found LIST_DIRECTORIES false "${ZT_ROOT}/${_place}/*")
        list(APPEND _files ${_found})
    else()
        list(APPEND _files "${ZT_ROOT}/${_place}")
    endif()
endforeach()
set(_elf_files "")
foreach(_file IN LISTS _files)
    if(IS_SYMLINK "${_file}")
        continue()
    endif()
    file(READ "${_file}" _magic LIMIT 4 HEX)
    if(_magic STREQUAL "7f454c46")
        list(APPEND _elf_files "${_file}")
    endif()
endforeach()

foreach(_file IN LISTS _elf_files)
    set(_how --remove-section=.comment --remove-section=.note)
    if(_file MATCHES "\\.so$")
        list(APPEND _how --strip-unneeded) # keeps the exported entry points
    endif()
    execute_process(COMMAND "${ZT_STRIP}" ${_how} "${_file}" RESULT_VARIABLE _failed)
    if(_failed)
        message(FATAL_ERROR "could not strip ${_file}")
    endif()
endforeach()

if(NOT ZT_INSTALL_TEXT)
    return()
endif()

# The libraries each program loads (its NEEDED entries, not what those load in turn), and
# the newest C and C++ library symbol versions any of them asks for.
set(ZT_NEEDED_LIBRARIES "")
set(ZT_GLIBC_VERSION 0)
set(ZT_GLIBCXX_VERSION 0)
list(SORT _elf_files)
foreach(_file IN LISTS _elf_files)
    execute_process(COMMAND "${ZT_OBJDUMP}" -p "${_file}" OUTPUT_VARIABLE _headers
                    RESULT_VARIABLE _failed)
    if(_failed)
        message(FATAL_ERROR "could not read the headers of ${_file}")
    endif()
    string(REGEX MATCHALL "NEEDED +[^\n]+" _needed "${_headers}")
    list(TRANSFORM _needed REPLACE "NEEDED +" "")
    file(RELATIVE_PATH _name "${ZT_ROOT}" "${_file}")
    # One program, then its libraries on indented lines of at most 88 characters.
    set(_line "   ")
    string(APPEND ZT_NEEDED_LIBRARIES "${_name}:\n")
    foreach(_library IN LISTS _needed)
        string(LENGTH "${_line} ${_library}" _length)
        if(_length GREATER 88)
            string(APPEND ZT_NEEDED_LIBRARIES "${_line}\n")
            set(_line "   ")
        endif()
        string(APPEND _line " ${_library}")
    endforeach()
    string(APPEND ZT_NEEDED_LIBRARIES "${_line}\n")
    foreach(_library GLIBC GLIBCXX)
        string(REGEX MATCHALL "${_library}_[0-9.]+" _versions "${_headers}")
        foreach(_version IN LISTS _versions)
            string(REPLACE "${_library}_" "" _version "${_version}")
            if(_version VERSION_GREATER ZT_${_library}_VERSION)
                set(ZT_${_library}_VERSION ${_version})
            endif()
        endforeach()
    endforeach()
endforeach()
string(REGEX REPLACE "\n$" "" ZT_NEEDED_LIBRARIES "${ZT_NEEDED_LIBRARIES}")
configure_file("${ZT_INSTALL_TEXT}" "${ZT_ROOT}/INSTALL" @ONLY)
