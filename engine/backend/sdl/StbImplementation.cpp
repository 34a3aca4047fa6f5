// The single translation unit that compiles the stb libraries the backend uses (rectangle packing and
// font baking, PNG writing). Compiled from source rather than linked from a system library so that a
// web build gets the same code; built without warnings as third-party code.
#define STB_RECT_PACK_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#include <stb_rect_pack.h>
#include <stb_truetype.h>
