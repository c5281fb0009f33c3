#pragma once
// The yardstick the game's frames are measured against: 40 lathed meshes of
// 504 triangles under a directional light (with or without a 512 x 512
// shadow map), seen from the game's play-view camera, and 200 blended quads
// on top. Drawn with plain GL ES 3 calls of its own, so nothing the game's
// renderer does (or stops doing) changes the reference's cost. The browser
// reference page (bench/web/reference.html) draws the same scene.

#include <GLES3/gl3.h>

#include <string>
#include <vector>

namespace tare::bench {

class ReferenceScene {
 public:
  ReferenceScene() = default;
  ~ReferenceScene();
  ReferenceScene(const ReferenceScene&) = delete;
  ReferenceScene& operator=(const ReferenceScene&) = delete;

  // Needs a current GL ES 3 context. False with a reason.
  bool Init(bool shadows, std::string* error);
  // Draws one frame at w x h into `target` (0: the default framebuffer). With
  // `moving` one mesh turns, so the shadow map is redrawn as well.
  void Frame(int w, int h, GLuint target, bool moving);
  static int TrianglesPerMesh();

 private:
  void DrawShadow();
  bool shadows_ = false;
  GLuint meshProgram_ = 0, shadowProgram_ = 0, quadProgram_ = 0;
  GLuint meshVao_ = 0, meshVbo_ = 0, meshIbo_ = 0, quadVao_ = 0, quadVbo_ = 0;
  GLuint shadowFbo_ = 0, shadowTex_ = 0;
  GLsizei indexCount_ = 0;
  std::vector<float> models_;  // 40 model matrices
  float angle_ = 0.f;
  bool shadowDrawn_ = false;
  int quadWidth_ = 0;
};

}  // namespace tare::bench
