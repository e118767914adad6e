# What debhelper does for a Debian package, done by CPack on each component's staged files before it makes
# the packages (CPACK_PRE_BUILD_SCRIPTS of cmake/Packaging.cmake):
# - every ELF file stripped as dh_strip strips it: symbols, debugging information and the .comment and .note
#   sections; a shared library keeps the symbols it needs to be loaded (--strip-unneeded);
# - each package's dependencies computed with dpkg-shlibdeps from the libraries its binaries link, followed by
#   CPACK_ZORVANTA_<COMPONENT>_RUNTIME_DEPENDS (what is loaded at run time, so dpkg-shlibdeps can't see it).
# The variables set here reach CPack's DEB generator, which runs afterwards in the same CPack process.

find_program(ZORVANTA_FILE file REQUIRED)
find_program(ZORVANTA_STRIP strip REQUIRED)
find_program(ZORVANTA_SHLIBDEPS dpkg-shlibdeps REQUIRED)

foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER ${component} COMPONENT)
  set(staged ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/${component})
  if(NOT IS_DIRECTORY ${staged})
    message(FATAL_ERROR "no staged files for the component ${component} in ${staged}")
  endif()

  file(GLOB_RECURSE files LIST_DIRECTORIES false ${staged}/*)
  set(binaries)
  foreach(path IN LISTS files)
    if(IS_SYMLINK ${path})
      continue()
    endif()
    execute_process(COMMAND ${ZORVANTA_FILE} -b ${path} OUTPUT_VARIABLE type COMMAND_ERROR_IS_FATAL ANY)
    if(type MATCHES "^ELF .*shared object")
      set(keep --strip-unneeded)
    elseif(type MATCHES "^ELF .*executable")
      set(keep)
    else()
      continue()
    endif()
    execute_process(COMMAND ${ZORVANTA_STRIP} --remove-section=.comment --remove-section=.note ${keep} ${path}
                    COMMAND_ERROR_IS_FATAL ANY)
    list(APPEND binaries -e${path})
  endforeach()

  set(depends)
  if(binaries)
    # dpkg-shlibdeps runs in a source package's folder (an empty debian/control is enough), on binaries in
    # a package's root, which it knows by its DEBIAN folder.
    set(work ${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps-${component})
    file(REMOVE_RECURSE ${work})
    file(WRITE ${work}/debian/control "")
    file(MAKE_DIRECTORY ${staged}/DEBIAN)
    execute_process(COMMAND ${ZORVANTA_SHLIBDEPS} -O ${binaries} WORKING_DIRECTORY ${work}
                    OUTPUT_VARIABLE substvars COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE ${staged}/DEBIAN)
    if(NOT substvars MATCHES "shlibs:Depends=([^\n]*)")
      message(FATAL_ERROR "dpkg-shlibdeps found no libraries for ${component}: ${substvars}")
    endif()
    set(depends ${CMAKE_MATCH_1})
  endif()
  if(CPACK_ZORVANTA_${COMPONENT}_RUNTIME_DEPENDS)
    string(JOIN ", " depends ${depends} ${CPACK_ZORVANTA_${COMPONENT}_RUNTIME_DEPENDS})
  endif()
  set(CPACK_DEBIAN_${COMPONENT}_PACKAGE_DEPENDS "${depends}")
  message(STATUS "${component}: Depends: ${depends}")
endforeach()
