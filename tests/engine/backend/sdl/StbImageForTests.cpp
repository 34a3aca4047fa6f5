// The PNG reader the render tests check screenshots with; third-party code, built without warnings.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
