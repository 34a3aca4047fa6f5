#pragma once

#include <string>

struct ImDrawData;

namespace app::dev {

/// Draws Dear ImGui's draw lists with OpenGL ES 3.0, in the window's GL context, over whatever the frame
/// holds: its own program, buffers and font texture, and the GL state it changes put back afterwards.
class ImGuiGles3Renderer {
public:
    ImGuiGles3Renderer() = default;
    ImGuiGles3Renderer(const ImGuiGles3Renderer&) = delete;
    ImGuiGles3Renderer& operator=(const ImGuiGles3Renderer&) = delete;
    /// Releases the GL objects; the context they were made in must be current.
    ~ImGuiGles3Renderer();

    /// Compiles the program, makes the buffers and uploads the current ImGui context's font atlas; false
    /// with the reason when the GL cannot.
    bool Init(std::string& error);
    /// Draws a frame's lists into the framebuffer of `framebufferWidth` x `framebufferHeight` pixels.
    void Render(const ImDrawData& data, int framebufferWidth, int framebufferHeight);

private:
    unsigned program_ = 0;
    unsigned vertexArray_ = 0;
    unsigned vertexBuffer_ = 0;
    unsigned indexBuffer_ = 0;
    unsigned fontTexture_ = 0;
    int projectionLocation_ = -1;
    int textureLocation_ = -1;
};

} // namespace app::dev
