/*
 * Turns a vertex and a fragment source into one linked GL program and remembers where its uniforms
 * are. Build sends both stages through Compile, links them and swaps the result in as its last
 * step, so a failed Build keeps the earlier program usable and just sets the error text. Uniform
 * looks a name up in GL once and then answers from a cache that belongs to the current program.
 */
#include "engine/backend/sdl/GlProgram.h"

#include <vector>

namespace engine {

namespace {

GLuint Compile(GLenum stage, const std::string& source, std::string& error) {
    const GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The reported length counts the closing zero byte; with no log it is 0, and the single
        // zero byte keeps log.data() a valid empty string.
        std::vector<char> log(static_cast<size_t>(length > 1 ? length : 1), '\0');
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

GlProgram::~GlProgram() {
    if (program_ != 0) {
        glDeleteProgram(program_);
    }
}

bool GlProgram::Build(std::string_view name, std::string_view defines, std::string_view vertexSource,
                      std::string_view fragmentSource) {
    const std::string header =
        std::string("#version 300 es\nprecision highp float;\nprecision highp int;\n") +
        std::string(defines) + "\n";
    const std::string label(name);
    const GLuint vertex = Compile(GL_VERTEX_SHADER, header + std::string(vertexSource), error_);
    if (vertex == 0) {
        error_ = label + ": " + error_;
        return false;
    }
    const GLuint fragment = Compile(GL_FRAGMENT_SHADER, header + std::string(fragmentSource), error_);
    if (fragment == 0) {
        glDeleteShader(vertex);
        error_ = label + ": " + error_;
        return false;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // Attached shaders are only marked here; GL frees them together with the program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<size_t>(length > 1 ? length : 1), '\0');
        glGetProgramInfoLog(program, length, nullptr, log.data());
        error_ = label + ": link: " + log.data();
        glDeleteProgram(program);
        return false;
    }
    if (program_ != 0) {
        glDeleteProgram(program_);
    }
    program_ = program;
    // Locations belong to one linked program, so those of the replaced one must go.
    uniforms_.clear();
    return true;
}

GLint GlProgram::Uniform(const char* name) const {
    auto found = uniforms_.find(name);
    if (found != uniforms_.end()) {
        return found->second;
    }
    const GLint location = glGetUniformLocation(program_, name);
    // A missing uniform is cached too, as -1, which spares asking GL again.
    uniforms_.emplace(name, location);
    return location;
}

} // namespace engine
