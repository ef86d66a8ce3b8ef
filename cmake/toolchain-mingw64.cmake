# Cross-building the Windows programs on Debian with MinGW-w64 (the POSIX
# thread model, which std::thread and Qt need). ZEL_WINDOWS_DEPS is the
# dependency prefix that tools/windows/build-deps.sh prints: Qt in qt/,
# Berkeley DB in db/.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZEL_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZEL_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZEL_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ZEL_MINGW_TRIPLET}-windres)

if(NOT ZEL_WINDOWS_DEPS AND DEFINED ENV{ZEL_WINDOWS_DEPS})
  set(ZEL_WINDOWS_DEPS $ENV{ZEL_WINDOWS_DEPS})
endif()
if(NOT ZEL_WINDOWS_DEPS)
  message(FATAL_ERROR "Set ZEL_WINDOWS_DEPS to the prefix printed by tools/windows/build-deps.sh")
endif()
# Try-compiles see the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZEL_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${ZEL_MINGW_TRIPLET} ${ZEL_WINDOWS_DEPS}/qt ${ZEL_WINDOWS_DEPS}/db)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(Qt5_DIR ${ZEL_WINDOWS_DEPS}/qt/lib/cmake/Qt5)

# ctest runs the test programs under Wine, with the prefix's libraries
# (wine-qtest.sh prints their log).
get_filename_component(ZEL_WINE_RUN ${CMAKE_CURRENT_LIST_DIR}/../tools/windows/wine-qtest.sh ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ZEL_WINE_RUN} --deps ${ZEL_WINDOWS_DEPS})
