// Writes the model loader's fuzz seeds into the directory named on the command line:
// small models of every kind the loader reads, with PNG and JPEG textures, so that the
// fuzzer starts from files that reach the image decoder.
#include <cstdio>
#include <filesystem>

#include "support/ModelFixtures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_model_seeds DIRECTORY\n");
        return 2;
    }
    const std::filesystem::path directory = argv[1];
    std::filesystem::create_directories(directory);
    GlbWriter::save_bytes(directory / "box.glb", model_fixtures::box(glm::vec3(1)).bytes());
    GlbWriter::save_bytes(directory / "nested.glb", model_fixtures::nested().bytes());
    GlbWriter::save_bytes(directory / "png_textures.glb",
                          model_fixtures::emissive_texture().bytes());
    GlbWriter::save_bytes(directory / "zero_png.glb", model_fixtures::square_texture(16));
    GlbWriter::save_bytes(directory / "jpeg_texture.glb", model_fixtures::jpeg_texture().bytes());
    GlbWriter::save_bytes(directory / "no_mesh.glb", model_fixtures::no_mesh().bytes());
    return 0;
}
