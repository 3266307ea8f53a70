// The start-up benchmark's peer: a plain GL program's first frame, in a process of its own that
// links nothing but EGL and GL. It opens Mesa's surfaceless display and an OpenGL ES 3 context as
// the player does, makes a colour and depth-stencil framebuffer of the given size, compiles and
// links one textured program, uploads a vertex buffer and a 64 x 64 texture, clears, draws a
// triangle and reads the centre pixel back, then prints "-> raw first frame R G B A" and exits.
//
//     RawGlFirstFrame <width> <height>
//
// Exits with 1 when a GL step fails (its name on standard error), 2 on bad arguments.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <cstdio>
#include <cstdlib>

namespace
{
// The attribute and uniform names must match the strings main binds and looks up. The #version
// directive has to open the source, so nothing may precede it.
const char* const kVertexSource = "#version 300 es\n"
                                  "in vec4 position; in vec2 uv; out vec2 v_uv; uniform mat4 matrix;\n"
                                  "void main() { v_uv = uv; gl_Position = matrix * position; }\n";
const char* const kFragmentSource = "#version 300 es\n"
                                    "precision mediump float; in vec2 v_uv; out vec4 color;\n"
                                    "uniform sampler2D mainTexture; uniform vec4 tint;\n"
                                    "void main() { color = texture(mainTexture, v_uv) * tint; }\n";

// Returns the exit status 1, so that main can report a step and leave in one statement.
int Fail(const char* step)
{
    std::fprintf(stderr, "RawGlFirstFrame: %s failed\n", step);
    return 1;
}

// Gives 0 on a compile error. A created shader's name is nonzero, so main can test both results
// against 0.
GLuint Compile(GLenum kind, const char* source)
{
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    return compiled != 0 ? shader : 0;
}
}  // namespace

int main(int argc, char** argv)
{
    // A wrong argument count, or text that atoi reads as 0, ends in the range check below.
    const int width = argc == 3 ? std::atoi(argv[1]) : 0, height = argc == 3 ? std::atoi(argv[2]) : 0;
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192)
    {
        std::fprintf(stderr, "usage: RawGlFirstFrame <width> <height>\n");
        return 2;
    }
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    // The order matters: eglInitialize needs a display, and the bound API decides which kind of
    // context eglCreateContext makes.
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor) || !eglBindAPI(EGL_OPENGL_ES_API))
        return Fail("the EGL display");
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    // With no surface there is no default framebuffer to draw to, hence the framebuffer object
    // below.
    if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
        return Fail("the context");

    GLuint framebuffer = 0, renderbuffers[2] = {};
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGenRenderbuffers(2, renderbuffers);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[0]);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
    // One packed renderbuffer serves both depth and stencil.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, renderbuffers[1]);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return Fail("the framebuffer");

    const GLuint vertex = Compile(GL_VERTEX_SHADER, kVertexSource);
    const GLuint fragment = Compile(GL_FRAGMENT_SHADER, kFragmentSource);
    if (vertex == 0 || fragment == 0)
        return Fail("the shader compile");
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // Attribute locations take effect at the link, so they are bound before it; 0 and 1 are the
    // indices the vertex pointers use.
    glBindAttribLocation(program, 0, "position");
    glBindAttribLocation(program, 1, "uv");
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == 0)
        return Fail("the program link");

    // A triangle over the centre, its texture coordinate there (0.5, 0.5): texel (32, 32).
    static const float kVertices[] = {-1, -1, 0, 1, 0, 0, 3, -1, 0, 1, 2, 0, -1, 3, 0, 1, 0, 2};
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // Each vertex is x, y, z, w, u, v. The centre weighs the corners 1/2, 1/4 and 1/4, so u = 2/4
    // and v = 2/4.
    glBufferData(GL_ARRAY_BUFFER, sizeof(kVertices), kVertices, GL_STATIC_DRAW);
    static unsigned char texels[64 * 64 * 4];
    // Every texel has the same colour, so a drawn centre should read 200 100 50 255, against 0 0
    // 255 255 for the bare clear.
    for (unsigned i = 0; i < sizeof(texels); i += 4)
    {
        texels[i] = 200;
        texels[i + 1] = 100;
        texels[i + 2] = 50;
        texels[i + 3] = 255;
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    // The default minifying filter needs mipmaps; with level 0 alone the texture would be
    // incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // No surface has given the viewport a size, so it is set here.
    glViewport(0, 0, width, height);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    // Depth clears to 1.0, and the triangle's z of 0 maps to 0.5, which passes the default
    // less-than test.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // The glUniform calls write to the program in use, so this comes first.
    glUseProgram(program);
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    glUniformMatrix4fv(glGetUniformLocation(program, "matrix"), 1, GL_FALSE, kIdentity);
    glUniform4f(glGetUniformLocation(program, "tint"), 1.0f, 1.0f, 1.0f, 1.0f);
    // The sampler reads unit 0, the default active unit, where the texture was bound.
    glUniform1i(glGetUniformLocation(program, "mainTexture"), 0);
    glEnableVertexAttribArray(0);
    // The stride is 24 bytes; the pointers are offsets into the bound buffer, 0 for position and
    // 16 for uv.
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<const void*>(4 * sizeof(float)));
    glDrawArrays(GL_TRIANGLES, 0, 3);
    unsigned char pixel[4] = {};
    // Reading into client memory waits for the draw, so the frame is finished before the line is
    // printed.
    glReadPixels(width / 2, height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    // Errors stay recorded until asked for, so this one check also covers the setup calls above.
    if (glGetError() != GL_NO_ERROR)
        return Fail("the frame");
    std::printf("-> raw first frame %u %u %u %u\n", pixel[0], pixel[1], pixel[2], pixel[3]);
    // Piped output is usually buffered; flushing lets a reader see the line before the teardown.
    std::fflush(stdout);

    // A context that is still current would only be marked for deletion, so it is released first.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, context);
    eglTerminate(display);
    return 0;
}
