# ZEB as a program of the desktop: Qt's German texts, the icons made from the
# logger picture, the desktop entry, the type of .lov files, the AppStream
# metadata, the manual pages, and what `cmake --install` puts where. Included at the end of the
# top-level CMakeLists.txt, after every target is defined. The desktop part
# is freedesktop's: Windows and macOS install the programs alone.
include(GNUInstallDirs)

# Qt's German texts, built in as a stand-in for systems where Qt comes
# without its translations; the installed ones are preferred at run time.
if(TARGET Qt6::qtpaths)
  get_target_property(zeb_qtpaths Qt6::qtpaths LOCATION)
  execute_process(COMMAND ${zeb_qtpaths} --query QT_INSTALL_TRANSLATIONS
    OUTPUT_VARIABLE zeb_qt_translations OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(EXISTS "${zeb_qt_translations}/qtbase_de.qm")
    configure_file(${zeb_qt_translations}/qtbase_de.qm ${CMAKE_CURRENT_BINARY_DIR}/translations/qtbase_de.qm COPYONLY)
    zeb_platform_resources(zeb_translations PREFIX "/translations" BASE ${CMAKE_CURRENT_BINARY_DIR}/translations
      FILES ${CMAKE_CURRENT_BINARY_DIR}/translations/qtbase_de.qm)
  else()
    message(STATUS "Qt's German translations not found: Qt's own dialogs may speak English (install qt6-translations-l10n)")
  endif()
endif()

install(TARGETS zeb RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(program zeb-sim zeb-cli)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

if(NOT UNIX OR APPLE)
  return()
endif()

# Icons at the sizes of the hicolor theme, drawn from the logger picture by
# the same code that gives the window its icon.
set(ZEB_ICON_SIZES 48 128 256)
set(ZEB_ICON_DIR ${CMAKE_CURRENT_BINARY_DIR}/icons)
add_executable(zeb-make-icons tools/make_icons.cpp platform/qt/icon.cpp)
target_include_directories(zeb-make-icons PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(zeb-make-icons PRIVATE Qt6::Gui)
set(ZEB_ICON_FILES "")
foreach(size ${ZEB_ICON_SIZES})
  list(APPEND ZEB_ICON_FILES ${ZEB_ICON_DIR}/${size}x${size}/apps/${ZEB_APP_ID}.png)
endforeach()
add_custom_command(OUTPUT ${ZEB_ICON_FILES}
  # Named by its file: a cross build would not run a bare target name (here
  # binfmt hands the arm64 program to qemu-user).
  COMMAND $<TARGET_FILE:zeb-make-icons> ${CMAKE_CURRENT_SOURCE_DIR}/resources/logger.png ${ZEB_ICON_DIR} ${ZEB_APP_ID} ${ZEB_ICON_SIZES}
  DEPENDS zeb-make-icons ${CMAKE_CURRENT_SOURCE_DIR}/resources/logger.png
  COMMENT "Drawing the icons")
add_custom_target(zeb-icons ALL DEPENDS ${ZEB_ICON_FILES})

set(ZEB_DESKTOP_DIR ${CMAKE_CURRENT_BINARY_DIR}/desktop)
# The type of the .lov files, by which the desktop entry offers to open them.
set(ZEB_LOV_MIME_TYPE application/x-logview)
configure_file(resources/desktop/zeb.desktop.in ${ZEB_DESKTOP_DIR}/${ZEB_APP_ID}.desktop @ONLY)
configure_file(resources/desktop/zeb.mime.xml.in ${ZEB_DESKTOP_DIR}/${ZEB_APP_ID}.xml @ONLY)
configure_file(resources/desktop/zeb.metainfo.xml.in ${ZEB_DESKTOP_DIR}/${ZEB_APP_ID}.metainfo.xml @ONLY)
configure_file(docs/man/zeb.1.in ${ZEB_DESKTOP_DIR}/zeb.1 @ONLY)
configure_file(docs/man/zeb-cli.1.in ${ZEB_DESKTOP_DIR}/zeb-cli.1 @ONLY)
configure_file(docs/man/zeb-sim.1.in ${ZEB_DESKTOP_DIR}/zeb-sim.1 @ONLY)

install(FILES ${ZEB_DESKTOP_DIR}/${ZEB_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ZEB_DESKTOP_DIR}/${ZEB_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${ZEB_DESKTOP_DIR}/${ZEB_APP_ID}.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${ZEB_DESKTOP_DIR}/zeb.1 ${ZEB_DESKTOP_DIR}/zeb-cli.1 ${ZEB_DESKTOP_DIR}/zeb-sim.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
foreach(size ${ZEB_ICON_SIZES})
  install(FILES ${ZEB_ICON_DIR}/${size}x${size}/apps/${ZEB_APP_ID}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The test installs into a folder of the build tree and checks what arrived
# with the desktop's own validators.
if(ZEB_TESTS)
  add_test(NAME install_layout
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_CURRENT_BINARY_DIR} -DAPP_ID=${ZEB_APP_ID}
      -DLOV_MIME_TYPE=${ZEB_LOV_MIME_TYPE} "-DICON_SIZES=${ZEB_ICON_SIZES}" -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/check_install.cmake)
endif()
