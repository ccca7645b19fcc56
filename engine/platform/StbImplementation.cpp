// The one translation unit that compiles stb's image reader and PNG writer. Everything else includes
// <stb_image.h> or <stb_image_write.h> for declarations only and never defines the *_IMPLEMENTATION macros.

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
