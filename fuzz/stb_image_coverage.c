// The image decoder the engine links comes prebuilt, without coverage: the texture target
// builds it here from the same header instead, so that libFuzzer sees inside it and the
// sanitizers check it. The executable's definitions take the place of the shared library's.
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
