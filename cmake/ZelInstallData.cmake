# Runs at install time (see ZelInstall.cmake), with CMAKE_INSTALL_PREFIX the
# prefix of this install, and ZEL_LINUX_DIR, ZEL_CONFIGURED_DIR, ZEL_BINDIR
# and ZEL_DATADIR set by the install rules. file(INSTALL) honours DESTDIR.

function(zel_full_path out relative)
  if(IS_ABSOLUTE "${relative}")
    set(${out} "${relative}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${relative}" PARENT_SCOPE)
  endif()
endfunction()

zel_full_path(ZEL_FULL_BINDIR "${ZEL_BINDIR}")
zel_full_path(ZEL_FULL_DATADIR "${ZEL_DATADIR}")
# XDG reads autostart entries from $XDG_CONFIG_DIRS/autostart, /etc/xdg by
# default: a /usr install puts its entry there, any other prefix under
# <prefix>/etc/xdg (add that to XDG_CONFIG_DIRS, or copy the entry).
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(ZEL_AUTOSTART_DIR "/etc/xdg/autostart")
else()
  set(ZEL_AUTOSTART_DIR "${CMAKE_INSTALL_PREFIX}/etc/xdg/autostart")
endif()
# systemd looks for user units in /usr/lib/systemd/user and
# /usr/local/lib/systemd/user, among others.
set(ZEL_USER_UNIT_DIR "${CMAKE_INSTALL_PREFIX}/lib/systemd/user")

set(ZEL_EXECUTABLE "${ZEL_FULL_BINDIR}/zelaccelerator")
foreach(template zelaccelerator.desktop zelaccelerator-autostart.desktop zelaccelerator.service)
  configure_file("${ZEL_LINUX_DIR}/${template}.in" "${ZEL_CONFIGURED_DIR}/${template}" @ONLY)
endforeach()

file(INSTALL DESTINATION "${ZEL_FULL_DATADIR}/applications" TYPE FILE
     FILES "${ZEL_CONFIGURED_DIR}/zelaccelerator.desktop")
file(INSTALL DESTINATION "${ZEL_AUTOSTART_DIR}" TYPE FILE
     RENAME zelaccelerator.desktop FILES "${ZEL_CONFIGURED_DIR}/zelaccelerator-autostart.desktop")
file(INSTALL DESTINATION "${ZEL_USER_UNIT_DIR}" TYPE FILE
     FILES "${ZEL_CONFIGURED_DIR}/zelaccelerator.service")
