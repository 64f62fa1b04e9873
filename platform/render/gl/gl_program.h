#pragma once
// OpenGL 3.3 core helpers of the desktop renderer: the GL declarations (libGL exports every
// core entry point, so no loader is needed) and shader programs.

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>

#include <string>

namespace platform::render::gl {

// A linked program; throws std::runtime_error with the compiler's log when a stage fails.
GLuint BuildProgram(const char* name, const char* vertexSource, const char* fragmentSource);

// A 1-channel or RGBA texture with linear filtering, clamped at the edges.
GLuint MakeTexture(int width, int height, bool singleChannel, const void* pixels);

}  // namespace platform::render::gl
