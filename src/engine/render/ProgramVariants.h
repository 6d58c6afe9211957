#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/StandardProgram.h"

class SurfaceShader;

// The compiled variants of one surface's code (the plain standard material's or a
// surface shader's): each built on first use, then found again without allocating.
class ProgramVariants {
public:
    // The plain standard material.
    ProgramVariants();
    explicit ProgramVariants(const SurfaceShader& shader);

    // The variant's program, built now when it is new; it may not be ready().
    StandardProgram& get(const StandardProgram::Variant& variant);
    std::size_t size() const { return _programs.size(); }

private:
    std::string _surface_code;  // a copy: variants may be built after the shader has gone
    std::vector<std::pair<StandardProgram::Variant, std::unique_ptr<StandardProgram>>> _programs;
};
