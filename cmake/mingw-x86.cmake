# Cross build for 32-bit Windows with MinGW-w64. Built and linked here, never run: the machines
# that build it refuse 32-bit executables.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(KALVERO_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
