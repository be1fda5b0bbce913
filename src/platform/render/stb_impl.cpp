// The one place the stb image decoders and the PNG writer are compiled.
#define STB_IMAGE_IMPLEMENTATION
// Larger than any texture a phone can hold; a header claiming more is refused before the decoder
// sizes its buffers from it (a few bytes could otherwise ask for gigabytes).
#define STBI_MAX_DIMENSIONS 8192
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <string.h>
// stb_image copies zero bytes from or into a buffer it has not allocated yet (an empty first
// IDAT chunk of a PNG); memcpy's pointers must not be null even then.
static void* stbCopy(void* to, const void* from, size_t n) { return n ? memcpy(to, from, n) : to; }
#define memcpy stbCopy
#include <stb_image.h>
#include <stb_image_write.h>
#undef memcpy
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
