/*
 * Turns the triangle lists Dear ImGui builds for a frame into OpenGL ES 3.0 draw calls. Init must
 * succeed before the first Render: it links the shader pair, records the vertex layout in a vertex
 * array and puts the font texture's name into ImGui's atlas. ImGui then hands that name back
 * inside its draw commands, and Render binds whatever texture a command carries. Render brackets
 * its work with a SavedState, and the destructor frees whatever Init got as far as making.
 */
#include "app/dev/window/ImGuiGles3Renderer.h"

#include <GLES3/gl3.h>
#include <imgui.h>

#include <cstddef>
#include <cstdint>

namespace app::dev {

namespace {

// Locations 0, 1 and 2 must match the attribute indices Init sets up. The text starts right after
// the parenthesis because GLSL ES wants #version on the very first line.
constexpr const char* VERTEX_SHADER = R"(#version 300 es
uniform mat4 uProjection;
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

// The precision line is required: GLSL ES gives fragment shaders no default precision for floats.
constexpr const char* FRAGMENT_SHADER = R"(#version 300 es
precision mediump float;
uniform sampler2D uTexture;
in vec2 vUv;
in vec4 vColor;
out vec4 outColor;
void main() {
    outColor = vColor * texture(uTexture, vUv);
}
)";

// Returns 0 on failure, a value GL never uses for a real shader, and the caller owns any other
// result.
GLuint Compile(GLenum kind, const char* source, std::string& error) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    // Starts at 0 so that a failed glCreateShader, for which the query writes nothing, also counts
    // as a failure.
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
        char log[512] = {};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        error = std::string("the tools' shader does not compile: ") + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

/// The GL state the tools change, put back as it was so the next frame's renderers find their own.
struct SavedState {
    GLint program = 0;
    GLint vertexArray = 0;
    GLint arrayBuffer = 0;
    GLint texture = 0;
    GLint activeTexture = 0;
    // Viewport and scissor are each x, y, width, height; GL writes all four values into the array.
    GLint viewport[4] = {};
    GLint scissor[4] = {};
    GLboolean blend = GL_FALSE;
    GLboolean cull = GL_FALSE;
    GLboolean depth = GL_FALSE;
    GLboolean stencil = GL_FALSE;
    GLboolean scissorTest = GL_FALSE;
    GLboolean depthMask = GL_TRUE;
    GLint blendSrcRgb = 0;
    GLint blendDstRgb = 0;
    GLint blendSrcAlpha = 0;
    GLint blendDstAlpha = 0;

    // Takes the snapshot, so it has to be constructed before the first state change.
    SavedState() {
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
        // GL_TEXTURE_BINDING_2D reports the active unit's binding. The caller's unit is recorded
        // first, then unit 0 is selected, since that is the one Render binds textures on.
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetIntegerv(GL_SCISSOR_BOX, scissor);
        blend = glIsEnabled(GL_BLEND);
        cull = glIsEnabled(GL_CULL_FACE);
        depth = glIsEnabled(GL_DEPTH_TEST);
        stencil = glIsEnabled(GL_STENCIL_TEST);
        scissorTest = glIsEnabled(GL_SCISSOR_TEST);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
        glGetIntegerv(GL_BLEND_SRC_RGB, &blendSrcRgb);
        glGetIntegerv(GL_BLEND_DST_RGB, &blendDstRgb);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendSrcAlpha);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &blendDstAlpha);
    }

    static void Toggle(GLenum capability, GLboolean on) {
        if (on == GL_TRUE) {
            glEnable(capability);
        } else {
            glDisable(capability);
        }
    }

    // No destructor calls this, so a new way out of Render after the snapshot has to call it too.
    void Restore() const {
        glUseProgram(static_cast<GLuint>(program));
        glBindVertexArray(static_cast<GLuint>(vertexArray));
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
        // Has to come before the active unit is put back: unit 0 is still selected here, and it is
        // the unit this texture was read from.
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
        glActiveTexture(static_cast<GLenum>(activeTexture));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
        Toggle(GL_BLEND, blend);
        Toggle(GL_CULL_FACE, cull);
        Toggle(GL_DEPTH_TEST, depth);
        Toggle(GL_STENCIL_TEST, stencil);
        Toggle(GL_SCISSOR_TEST, scissorTest);
        glDepthMask(depthMask);
        glBlendFuncSeparate(static_cast<GLenum>(blendSrcRgb), static_cast<GLenum>(blendDstRgb),
                            static_cast<GLenum>(blendSrcAlpha), static_cast<GLenum>(blendDstAlpha));
    }
};

} // namespace

ImGuiGles3Renderer::~ImGuiGles3Renderer() {
    // The zero checks let an instance whose Init failed early, or never ran, be destroyed. With a
    // font texture, the ImGui context must still exist, because its atlas is told to forget the
    // name.
    if (fontTexture_ != 0) {
        glDeleteTextures(1, &fontTexture_);
        ImGui::GetIO().Fonts->SetTexID(nullptr);
    }
    if (indexBuffer_ != 0) {
        glDeleteBuffers(1, &indexBuffer_);
    }
    if (vertexBuffer_ != 0) {
        glDeleteBuffers(1, &vertexBuffer_);
    }
    if (vertexArray_ != 0) {
        glDeleteVertexArrays(1, &vertexArray_);
    }
    if (program_ != 0) {
        glDeleteProgram(program_);
    }
}

// Meant to run once per instance, with the fonts already added to the atlas, since the texture is
// uploaded only here.
bool ImGuiGles3Renderer::Init(std::string& error) {
    const GLuint vertex = Compile(GL_VERTEX_SHADER, VERTEX_SHADER, error);
    if (vertex == 0) {
        return false;
    }
    const GLuint fragment = Compile(GL_FRAGMENT_SHADER, FRAGMENT_SHADER, error);
    if (fragment == 0) {
        glDeleteShader(vertex);
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vertex);
    glAttachShader(program_, fragment);
    glLinkProgram(program_);
    // Attached shaders are only marked for deletion and go away with the program, so this holds
    // whether or not the link succeeded.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &linked);
    // program_ keeps its name on this path, and the destructor deletes it.
    if (linked == 0) {
        error = "the tools' shader does not link";
        return false;
    }
    projectionLocation_ = glGetUniformLocation(program_, "uProjection");
    textureLocation_ = glGetUniformLocation(program_, "uTexture");

    glGenVertexArrays(1, &vertexArray_);
    glGenBuffers(1, &vertexBuffer_);
    glGenBuffers(1, &indexBuffer_);
    GLint previousArray = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousArray);
    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    // The index buffer binding is part of the vertex array's state, so Render gets it back by
    // binding the array alone. It must be bound while vertexArray_ is.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    const auto stride = static_cast<GLsizei>(sizeof(ImDrawVert));
    // Each pointer call captures the buffer bound to GL_ARRAY_BUFFER at that moment, which is why
    // vertexBuffer_ is bound first.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(ImDrawVert, pos)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(ImDrawVert, uv)));
    // Colours are four bytes, normalized on the way in: 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(ImDrawVert, col)));
    glBindVertexArray(static_cast<GLuint>(previousArray));

    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    GLint previousTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
    glGenTextures(1, &fontTexture_);
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
    // The GL name travels as an integer inside ImTextureID; Render casts it back the same way.
    ImGui::GetIO().Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(fontTexture_)));
    if (glGetError() != GL_NO_ERROR) {
        error = "the tools' GL objects could not be made";
        return false;
    }
    return true;
}

void ImGuiGles3Renderer::Render(const ImDrawData& data, int framebufferWidth, int framebufferHeight) {
    // Leaves before the snapshot, so an empty frame touches no GL state.
    if (framebufferWidth <= 0 || framebufferHeight <= 0 || data.CmdListsCount == 0) {
        return;
    }
    const SavedState saved;
    glEnable(GL_BLEND);
    // Alpha has its own factors so an opaque target stays opaque: source alpha 0.5 over 1.0 gives
    // 0.5 + 0.5 = 1.0, where GL_SRC_ALPHA would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_FALSE);
    glViewport(0, 0, framebufferWidth, framebufferHeight);

    // Display coordinates (top-left origin) to clip space.
    const float left = data.DisplayPos.x;
    const float right = data.DisplayPos.x + data.DisplaySize.x;
    const float top = data.DisplayPos.y;
    const float bottom = data.DisplayPos.y + data.DisplaySize.y;
    // Each inner row is one matrix column, as GL expects without transposing. For a display at 0,0
    // of 800 x 600, x = 800 gives 800 * 0.0025 - 1 = 1, and y = 0 gives 1, the top edge of clip
    // space.
    const float projection[4][4] = {
        {2.0f / (right - left), 0, 0, 0},
        {0, 2.0f / (top - bottom), 0, 0},
        {0, 0, -1, 0},
        {(right + left) / (left - right), (top + bottom) / (bottom - top), 0, 1},
    };
    glUseProgram(program_);
    glUniformMatrix4fv(projectionLocation_, 1, GL_FALSE, &projection[0][0]);
    // A sampler uniform takes the texture unit's number, not a texture name.
    glUniform1i(textureLocation_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vertexArray_);
    // Unlike the index buffer, this binding is not vertex array state, and the uploads below need
    // it.
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);

    const ImVec2 scale = data.FramebufferScale;
    for (int n = 0; n < data.CmdListsCount; ++n) {
        const ImDrawList* list = data.CmdLists[n];
        // Replaces the contents of the same buffer for each list, so the attribute pointers from
        // Init stay valid and a command's index offset counts from its own list's start.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->VtxBuffer.Size) * sizeof(ImDrawVert),
                     list->VtxBuffer.Data, GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(list->IdxBuffer.Size) * sizeof(ImDrawIdx), list->IdxBuffer.Data,
                     GL_STREAM_DRAW);
        for (int c = 0; c < list->CmdBuffer.Size; ++c) {
            const ImDrawCmd& command = list->CmdBuffer[c];
            if (command.UserCallback != nullptr) {
                continue; // the tools add none
            }
            // Clip rectangles are in display coordinates; removing the display's origin and
            // scaling gives framebuffer pixels.
            const float x0 = (command.ClipRect.x - left) * scale.x;
            const float y0 = (command.ClipRect.y - top) * scale.y;
            const float x1 = (command.ClipRect.z - left) * scale.x;
            const float y1 = (command.ClipRect.w - top) * scale.y;
            // An empty rectangle shows nothing, and glScissor rejects a negative size.
            if (x1 <= x0 || y1 <= y0) {
                continue;
            }
            // GL measures the scissor from the bottom, so the lower edge y1 is flipped: in a 600
            // pixel high framebuffer, a clip from y 20 to 70 starts at 530 and is 50 high.
            glScissor(static_cast<GLint>(x0), static_cast<GLint>(static_cast<float>(framebufferHeight) - y1),
                      static_cast<GLsizei>(x1 - x0), static_cast<GLsizei>(y1 - y0));
            glBindTexture(GL_TEXTURE_2D,
                          static_cast<GLuint>(reinterpret_cast<std::intptr_t>(command.GetTexID())));
            // Without the renderer's vertex-offset flag ImGui keeps every list within 16-bit indices.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(command.ElemCount),
                           sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(command.IdxOffset * sizeof(ImDrawIdx)));
        }
    }
    saved.Restore();
}

} // namespace app::dev
