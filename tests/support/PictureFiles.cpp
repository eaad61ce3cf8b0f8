/*
 * Encodes a picture with the screen palette and writes it to the build tree's pictures folder,
 * made when absent; a later picture of the same name replaces it.
 */
#include "support/PictureFiles.h"

#include <filesystem>

#include "plots/IndexedPng.h"
#include "support/FolderContents.h"

namespace duplora {

std::string writePicturePng(const IndexedImage& picture, const std::string& name) {
    const std::filesystem::path folder = std::filesystem::path(DUPLORA_BINARY_DIR) / "pictures";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / (name + ".png")).string();
    writeFileBytes(path, encodePicturePng(picture, kScreenPalette, PngLayout{}));
    return path;
}

}  // namespace duplora
