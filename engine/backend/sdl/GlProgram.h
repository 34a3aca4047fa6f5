#pragma once

#include <GLES3/gl3.h>

#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {

/// A linked GLSL ES 3.00 program. Sources are given without the `#version` line, which Build adds
/// together with the float precision and the defines, so that one source yields several variants.
class GlProgram {
public:
    GlProgram() = default;
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;
    ~GlProgram();

    /// Compiles and links; false with the compiler's log in error(). Needs a current GL context.
    bool Build(std::string_view name, std::string_view defines, std::string_view vertexSource,
               std::string_view fragmentSource);
    const std::string& error() const { return error_; }
    GLuint id() const { return program_; }
    void Use() const { glUseProgram(program_); }
    /// The uniform's location, -1 when the program has none of that name (GL then ignores the set).
    GLint Uniform(const char* name) const;

private:
    GLuint program_ = 0;
    std::string error_;
    mutable std::unordered_map<std::string, GLint> uniforms_;
};

} // namespace engine
