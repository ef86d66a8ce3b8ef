# Install rules: the programs in bin/, and for the tray program a desktop
# entry, an autostart entry and its icon; for the headless mode a systemd
# user unit. The entries and the unit name the program by its full installed
# path, so they are written at install time, for the prefix actually used
# (`cmake --install <build> --prefix <dir>` included).
include(GNUInstallDirs)

install(TARGETS zelaccelerator RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/resources/images/Restart16.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/16x16/apps
        RENAME zelaccelerator.png)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/jobs ${CMAKE_SOURCE_DIR}/examples/ledgers
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zelaccelerator/examples)
install(CODE "
  set(ZEL_LINUX_DIR \"${CMAKE_SOURCE_DIR}/resources/linux\")
  set(ZEL_CONFIGURED_DIR \"${CMAKE_BINARY_DIR}/installed-data\")
  set(ZEL_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(ZEL_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
")
install(SCRIPT ${CMAKE_SOURCE_DIR}/cmake/ZelInstallData.cmake)
