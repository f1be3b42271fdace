// The image decoder and encoder's code for the web build: the desktop links Debian's libstb,
// which has no web build; the headers are the same.
#ifdef __EMSCRIPTEN__

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>

#endif  // __EMSCRIPTEN__
