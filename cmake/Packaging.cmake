# Install layout and the Debian package.
#   bin/zorvanta, bin/zorvanta-cli
#   lib/zorvanta/update.dll            the program's own library folder, found from bin/ as ../lib/zorvanta
#   libexec/zorvanta/zorvanta-update-check
#                                      the caller that runs the updater library in a process of its own,
#                                      found from bin/ as ../libexec/zorvanta
#   share/applications/zorvanta.desktop
#   share/icons/hicolor/{scalable,16x16..256x256}/apps/zorvanta.{svg,png}
#   share/doc/zorvanta/{copyright,changelog.gz}, share/man/man1/{zorvanta,zorvanta-cli}.1.gz
# The folder names are fixed (not GNUInstallDirs' multiarch ones) because the program finds its library
# folder relative to its executable.

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS zorvanta-cli RUNTIME DESTINATION bin)

if(ZORVANTA_BUILD_GUI)
  install(TARGETS zorvanta RUNTIME DESTINATION bin)
  install(TARGETS zorvanta_updater LIBRARY DESTINATION lib/zorvanta)
  install(TARGETS zorvanta_update_check RUNTIME DESTINATION libexec/zorvanta)
  # The updater uses nothing of libc, so the linker drops it; a shared library without a single
  # dependency looks broken to package checkers.
  target_link_options(zorvanta_updater PRIVATE "LINKER:--no-as-needed")

  # PNG icons rendered from the program's SVG with Qt's own SVG renderer.
  add_executable(zorvanta_render_icons packaging/RenderIcons.cpp)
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
  install(DIRECTORY ${icon_dir} DESTINATION share/icons)
  install(FILES resources/zorvanta.svg DESTINATION share/icons/hicolor/scalable/apps)
  install(FILES packaging/zorvanta.desktop DESTINATION share/applications)

  # Debian keeps changelogs and manual pages compressed, without a time stamp in the gzip header.
  set(gz_files)
  foreach(name changelog zorvanta.1 zorvanta-cli.1)
    set(gz ${CMAKE_BINARY_DIR}/packaging/${name}.gz)
    add_custom_command(OUTPUT ${gz}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
      COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/${name} > ${gz}
      DEPENDS ${PROJECT_SOURCE_DIR}/packaging/${name})
    list(APPEND gz_files ${gz})
  endforeach()
  add_custom_target(zorvanta_compressed_docs ALL DEPENDS ${gz_files})
  install(FILES packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION share/doc/zorvanta)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/zorvanta.1.gz ${CMAKE_BINARY_DIR}/packaging/zorvanta-cli.1.gz
          DESTINATION share/man/man1)
endif()

set(CPACK_PACKAGE_NAME zorvanta)
set(CPACK_PACKAGE_VENDOR "Zespół Zorvanta")
set(CPACK_PACKAGE_CONTACT "Zespół Zorvanta <zorvanta@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "resizes batches of photos")
# Lines of at most 80 characters, as Debian's control files want them.
set(CPACK_PACKAGE_DESCRIPTION
    "Zorvanta gathers photos into a list, gives each a new size (fit into a box
keeping proportions, an exact box or a percentage) and writes every resized
copy with one command, with a choice of scaling method, grayscale, output
format, quality and file-name affix. The package holds the desktop program
and zorvanta-cli, the same batch from the command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://zorvanta.example.org/")
# Runtime dependencies from the binaries' libraries (dpkg-shlibdeps: Qt 6, libvips and what they need).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# What is loaded at run time, so dpkg-shlibdeps can't see it: the Qt platform plugin for X, Qt's own
# Polish texts (qtbase_pl.qm), and the fonts of the window's look (Tahoma from the Wine fonts, the faces
# that stand in for Verdana and Arial).
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, qt6-translations-l10n, fonts-wine, fonts-dejavu-core, fonts-liberation2")
include(CPack)
