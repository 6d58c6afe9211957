/*
 * Keeps the programs built from one surface's code, finding a variant by linear search and
 * building it on a miss.
 */
#include "engine/render/ProgramVariants.h"

#include "engine/render/SurfaceShader.h"

ProgramVariants::ProgramVariants() : _surface_code(StandardProgram::PLAIN_SURFACE) {}

ProgramVariants::ProgramVariants(const SurfaceShader& shader) : _surface_code(shader.code()) {}

StandardProgram& ProgramVariants::get(const StandardProgram::Variant& variant) {
    for (const auto& [key, program] : _programs) {
        if (key == variant) return *program;
    }
    auto program = std::make_unique<StandardProgram>(_surface_code, variant);
    // The vector may move its pairs as it grows, but the programs stay put behind their pointers,
    // so earlier references hold.
    return *_programs.emplace_back(variant, std::move(program)).second;
}
