# Cross-building for arm64 (a Raspberry Pi with a 64-bit system) on Debian
# with crossbuild-essential-arm64 and the arm64 Qt packages installed beside
# the host's (multiarch). Qt's code generators (moc, rcc) are the host's; a
# program built here and run at build time runs under qemu-user by binfmt.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config for arm64")
