# Debian's hardening for the programs and the updater library, in every optimised build (the package is made
# from RelWithDebInfo): stack protector, fortified libc calls, position-independent executables and a
# read-only relocation table bound at start. Left out of the sanitizer and fuzz builds, whose runtimes do
# their own checking (and _FORTIFY_SOURCE's wrappers would hide calls from AddressSanitizer).
if(ZORVANTA_SANITIZE OR ZORVANTA_FUZZ)
  return()
endif()

include(CheckPIESupported)
check_pie_supported(LANGUAGES C CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
add_compile_options(-fstack-protector-strong)
# _FORTIFY_SOURCE needs the optimiser: without it glibc warns and fortifies nothing.
add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
add_link_options(LINKER:-z,relro LINKER:-z,now)
