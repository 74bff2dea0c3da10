# The static SDL2, SDL2_ttf and SDL2_image a cross-build links, from the
# prefix its tool built them into, as one target: brimvale_sdl_libraries.
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
# SDL2_image 2.6.3's config asks for libjpeg and libpng even when its own stb
# decoder reads both, as here; nothing of theirs is linked.
foreach(unused JPEG::JPEG PNG::PNG)
    if(NOT TARGET ${unused})
        add_library(${unused} INTERFACE IMPORTED)
    endif()
endforeach()
find_package(SDL2_image CONFIG REQUIRED)
add_library(brimvale_sdl_libraries INTERFACE)
target_link_libraries(brimvale_sdl_libraries INTERFACE SDL2_ttf::SDL2_ttf-static SDL2_image::SDL2_image-static
                      SDL2::SDL2-static)
