# Platform seams: a source named *_posix.cpp is built for Linux only, one
# named *_win.cpp for Windows only; the header they share names what differs.
function(zel_platform_sources list_name)
  if(WIN32)
    list(FILTER ${list_name} EXCLUDE REGEX "_posix\\.cpp$")
  else()
    list(FILTER ${list_name} EXCLUDE REGEX "_win\\.cpp$")
  endif()
  set(${list_name} ${${list_name}} PARENT_SCOPE)
endfunction()
