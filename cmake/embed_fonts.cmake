# The faces ZEB draws with, as data inside the program for the backends that
# render text themselves (the headless one, in the build without Qt as in the
# Qt build's tests): a C++ source of byte arrays, written when the build is
# configured and again whenever a face changes. Any compiler takes it, the
# cross compiler for Windows too.
function(zeb_embed_fonts output)
  set(faces Regular Bold)
  set(text "// Generated from resources/fonts/ when the build is configured.\n#include <cstddef>\n\n")
  foreach(face ${faces})
    set(path ${CMAKE_CURRENT_SOURCE_DIR}/resources/fonts/LiberationSans-${face}.ttf)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
    file(READ ${path} hex HEX)
    string(LENGTH "${hex}" digits)
    math(EXPR bytes "${digits} / 2")
    # Sixteen bytes a line keeps the source readable for a compiler's messages.
    string(REGEX REPLACE "([0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f])" "\\1\n" hex "${hex}")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
    string(APPEND text "extern const unsigned char liberationSans${face}[] = {\n${hex}};\n")
    string(APPEND text "extern const size_t liberationSans${face}Size = ${bytes};\n\n")
  endforeach()
  # Written only when it differs, so a new configure rebuilds nothing.
  if(EXISTS ${output})
    file(READ ${output} old)
  endif()
  if(NOT "${old}" STREQUAL "${text}")
    file(WRITE ${output} "${text}")
  endif()
endfunction()
