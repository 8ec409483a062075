# Shared by the MinGW-w64 toolchain files: set KALVERO_MINGW_TRIPLE and CMAKE_SYSTEM_PROCESSOR
# first. The -posix compilers: GoogleTest needs std::mutex, which the win32-thread ones lack.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${KALVERO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KALVERO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KALVERO_MINGW_TRIPLE}-windres)
# The libraries Debian ships for Linux only, cross-compiled from its source packages by
# scripts/thirdparty.sh into a prefix of this triple's own; searched beside MinGW's.
get_filename_component(KALVERO_THIRDPARTY_PREFIX
                       ${CMAKE_CURRENT_LIST_DIR}/../build/thirdparty/${KALVERO_MINGW_TRIPLE} ABSOLUTE)
set(CMAKE_FIND_ROOT_PATH /usr/${KALVERO_MINGW_TRIPLE} ${KALVERO_THIRDPARTY_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
