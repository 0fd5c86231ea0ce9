# Cross-building for armhf (a Raspberry Pi with the 32-bit system) on Debian
# with crossbuild-essential-armhf and the armhf Qt packages installed beside
# the host's (multiarch). Qt's code generators (moc, rcc) are the host's; a
# program built here and run at build time runs under qemu-user by binfmt.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(PKG_CONFIG_EXECUTABLE arm-linux-gnueabihf-pkg-config CACHE FILEPATH "pkg-config for armhf")
# File offsets, inode numbers and directory positions of 64 bits, as Qt and
# Debian 13 build armhf: a 32-bit program under qemu-user on a 64-bit host
# gets 64-bit directory positions, which readdir() would refuse otherwise.
set(CMAKE_CXX_FLAGS_INIT "-D_FILE_OFFSET_BITS=64")
