# Install layout and the Debian packages: two components, one package each, made by one cpack run.
#   cli, package zorvanta-cli (no Qt, no fonts):
#     bin/zorvanta-cli
#     share/man/man1/zorvanta-cli.1.gz, share/man/pl/man1/zorvanta-cli.1.gz
#     share/metainfo/org.example.zorvanta.cli.metainfo.xml
#     share/doc/zorvanta-cli/{copyright,changelog.gz}
#     share/locale/pl/LC_MESSAGES/zorvanta.mo
#     share/bash-completion/completions/zorvanta-cli, share/zsh/vendor-completions/_zorvanta-cli
#   gui, package zorvanta (the window):
#     bin/zorvanta
#     lib/zorvanta/update.dll            the program's own library folder, found from bin/ as ../lib/zorvanta
#     libexec/zorvanta/zorvanta-update-check
#                                        the caller that runs the updater library in a process of its own,
#                                        found from bin/ as ../libexec/zorvanta
#     share/applications/zorvanta.desktop, share/metainfo/org.example.zorvanta.metainfo.xml
#     share/kio/servicemenus/zorvanta-resize.desktop, share/nemo/actions/zorvanta-resize.nemo_action
#                                        the file managers' context-menu action "Zmień rozmiar zdjęć"
#     share/icons/hicolor/{scalable,16x16..256x256}/apps/zorvanta.{svg,png}
#     share/man/man1/zorvanta.1.gz, share/man/pl/man1/zorvanta.1.gz
#     share/doc/zorvanta/{copyright,changelog.gz}
# The folder names are fixed (not GNUInstallDirs' multiarch ones) because the program finds its library and
# helper folders relative to its executable. Every install() names its component: a file of no component
# would be left out of both packages.
# Manual pages: English in man1 (what man-db shows for C and every language without pages of its own),
# Polish in pl/man1 (what it shows under a Polish locale).

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Debian keeps changelogs and manual pages compressed, without a time stamp in the gzip header.
# zorvanta_gzip(<source> <output>): <output> (in the build folder) is made from <source> by the build.
set(zorvanta_gz_files)
function(zorvanta_gzip source output)
  get_filename_component(folder ${output} DIRECTORY)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND gzip -9nc ${source} > ${output}
    DEPENDS ${source})
  list(APPEND zorvanta_gz_files ${output})
  set(zorvanta_gz_files ${zorvanta_gz_files} PARENT_SCOPE)
endfunction()

# zorvanta_install_docs(<program> <component>): the program's manual pages, English and Polish, and the
# package's copyright and changelog.
function(zorvanta_install_docs program component)
  set(man ${CMAKE_BINARY_DIR}/packaging/man)
  zorvanta_gzip(${PROJECT_SOURCE_DIR}/packaging/${program}.1 ${man}/man1/${program}.1.gz)
  zorvanta_gzip(${PROJECT_SOURCE_DIR}/packaging/pl/${program}.1 ${man}/pl/man1/${program}.1.gz)
  install(FILES ${man}/man1/${program}.1.gz DESTINATION share/man/man1 COMPONENT ${component})
  install(FILES ${man}/pl/man1/${program}.1.gz DESTINATION share/man/pl/man1 COMPONENT ${component})
  install(FILES packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
          DESTINATION share/doc/${program} COMPONENT ${component})
  set(zorvanta_gz_files ${zorvanta_gz_files} PARENT_SCOPE)
endfunction()

zorvanta_gzip(${PROJECT_SOURCE_DIR}/packaging/changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz)

install(TARGETS zorvanta-cli RUNTIME DESTINATION bin COMPONENT cli)
install(FILES packaging/org.example.zorvanta.cli.metainfo.xml DESTINATION share/metainfo COMPONENT cli)
zorvanta_install_docs(zorvanta-cli cli)

if(ZORVANTA_BUILD_GUI)
  install(TARGETS zorvanta RUNTIME DESTINATION bin COMPONENT gui)
  install(TARGETS zorvanta_updater LIBRARY DESTINATION lib/zorvanta COMPONENT gui)
  install(TARGETS zorvanta_update_check RUNTIME DESTINATION libexec/zorvanta COMPONENT gui)
  # The updater uses nothing of libc, so the linker drops it; a shared library without a single
  # dependency looks broken to package checkers.
  target_link_options(zorvanta_updater PRIVATE "LINKER:--no-as-needed")

  # PNG icons rendered from the program's SVG with Qt's own SVG renderer.
  add_executable(zorvanta_render_icons window/icons/RenderIcons.cpp)
  target_link_libraries(zorvanta_render_icons PRIVATE Qt6::Gui Qt6::Svg)
  set(ZORVANTA_ICON_SIZES 16 22 24 32 48 64 128 256)
  set(icon_dir ${CMAKE_BINARY_DIR}/icons/hicolor)
  set(icon_pngs)
  foreach(size IN LISTS ZORVANTA_ICON_SIZES)
    list(APPEND icon_pngs ${icon_dir}/${size}x${size}/apps/zorvanta.png)
  endforeach()
  add_custom_command(OUTPUT ${icon_pngs}
    COMMAND zorvanta_render_icons ${PROJECT_SOURCE_DIR}/resources/zorvanta.svg ${icon_dir} zorvanta
            ${ZORVANTA_ICON_SIZES}
    DEPENDS zorvanta_render_icons ${PROJECT_SOURCE_DIR}/resources/zorvanta.svg
    COMMENT "Rendering the program icon")
  add_custom_target(zorvanta_icons ALL DEPENDS ${icon_pngs})
  install(DIRECTORY ${icon_dir} DESTINATION share/icons COMPONENT gui)
  install(FILES resources/zorvanta.svg DESTINATION share/icons/hicolor/scalable/apps COMPONENT gui)
  install(FILES packaging/zorvanta.desktop DESTINATION share/applications COMPONENT gui)
  install(FILES packaging/zorvanta-resize.desktop DESTINATION share/kio/servicemenus COMPONENT gui)
  install(FILES packaging/zorvanta-resize.nemo_action DESTINATION share/nemo/actions COMPONENT gui)
  install(FILES packaging/org.example.zorvanta.metainfo.xml DESTINATION share/metainfo COMPONENT gui)
  zorvanta_install_docs(zorvanta gui)
endif()
add_custom_target(zorvanta_compressed_docs ALL DEPENDS ${zorvanta_gz_files})

set(CPACK_PACKAGE_NAME zorvanta)
set(CPACK_PACKAGE_VENDOR "Zespół Zorvanta")
set(CPACK_PACKAGE_CONTACT "Zespół Zorvanta <zorvanta@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL cli)
if(ZORVANTA_BUILD_GUI)
  list(APPEND CPACK_COMPONENTS_ALL gui)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://zorvanta.example.org/")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The first line is the summary; the lines are short enough for Debian's control files.
set(CPACK_DEBIAN_CLI_PACKAGE_NAME zorvanta-cli)
set(CPACK_DEBIAN_CLI_DESCRIPTION "resizes batches of photos from the command line
zorvanta-cli gives every photo of a list or a folder a new size (fit into
a box keeping proportions, an exact box or a percentage) and writes each
resized copy, with a choice of scaling method, grayscale, output format,
quality and file-name affix. It needs no display: for scripts, servers
and jobs split over several machines. The desktop program is in the
package zorvanta.")
set(CPACK_DEBIAN_GUI_PACKAGE_NAME zorvanta)
set(CPACK_DEBIAN_GUI_DESCRIPTION "resizes batches of photos (desktop program)
Zorvanta gathers photos into a list, gives each a new size (fit into a
box keeping proportions, an exact box or a percentage) and writes every
resized copy with one command, with a choice of scaling method,
grayscale, output format, quality and file-name affix, and a preview of
any entry. The command line, zorvanta-cli, is in a package of its own.")
# Up to 1.0.9 one package named zorvanta held the command line too: its files move to zorvanta-cli.
set(CPACK_DEBIAN_CLI_PACKAGE_REPLACES "zorvanta (<= 1.0.9)")
# The window runs on its own; a desktop that installs it usually wants the command line as well.
set(CPACK_DEBIAN_GUI_PACKAGE_RECOMMENDS zorvanta-cli)
# Runtime dependencies: what dpkg-shlibdeps finds in each package's binaries (packaging/DebianStaging.cmake),
# and what is loaded at run time, so dpkg-shlibdeps can't see it. For the window: the Qt platform plugin for
# X, Qt's own Polish texts (qtbase_pl.qm), and the fonts of the window's look (Tahoma from the Wine fonts,
# the faces that stand in for Verdana and Arial).
set(CPACK_ZORVANTA_GUI_RUNTIME_DEPENDS
    "qt6-qpa-plugins, qt6-translations-l10n, fonts-wine, fonts-dejavu-core, fonts-liberation2")
# CPack's own dpkg-shlibdeps step (CPACK_DEBIAN_PACKAGE_SHLIBDEPS) would also add ldconfig calls to the
# maintainer scripts for update.dll, which is private to the program and no business of ldconfig's.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/DebianStaging.cmake)
include(CPack)
