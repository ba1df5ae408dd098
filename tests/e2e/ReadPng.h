#pragma once
// Reads a PNG the renderer wrote back into an Image (empty when the file cannot be read).
#include "platform/render/Image.h"

#include <stb_image.h>

#include <cstring>
#include <filesystem>

inline Image ReadPng(const std::filesystem::path& file) {
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(file.c_str(), &w, &h, &n, 4);
    Image img;
    if (!data) return img;
    img = Image(w, h);
    std::memcpy(img.pixels().data(), data, static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(data);
    return img;
}
