# Windows install layout, the one the installer packs (tools/windows/
# installer.nsi): the programs, the Qt libraries, the run-time libraries of
# the tool chain and the Qt plugins beside them, and the examples.
#   <prefix>/zelaccelerator.exe, zelctl.exe, *.dll
#   <prefix>/platforms/qwindows.dll, styles/ (Qt plugins; Qt looks for them
#   beside the program)
#   <prefix>/examples/jobs, examples/ledgers
install(TARGETS zelaccelerator RUNTIME DESTINATION .)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/jobs ${CMAKE_SOURCE_DIR}/examples/ledgers
        DESTINATION examples)

get_filename_component(ZEL_QT_PREFIX "${Qt5_DIR}/../../.." ABSOLUTE)
foreach(module Core Gui Network Widgets)
  install(FILES $<TARGET_FILE:Qt5::${module}> DESTINATION .)
endforeach()
# The tool chain's C++, GCC and threads libraries and zlib (Qt's compression),
# which build-deps.sh puts beside Qt's libraries.
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll zlib1.dll)
  install(FILES ${ZEL_QT_PREFIX}/bin/${dll} DESTINATION .)
endforeach()
install(FILES $<TARGET_FILE:Qt5::QWindowsIntegrationPlugin> DESTINATION platforms)
if(TARGET Qt5::QWindowsVistaStylePlugin)
  install(FILES $<TARGET_FILE:Qt5::QWindowsVistaStylePlugin> DESTINATION styles)
endif()
