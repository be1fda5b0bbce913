#pragma once
/// Frame clocks. One instance lives in the Engine; reach it with Engine::get().clocks().
#include <cstdint>

namespace qv {

struct Clocks {
  /// Global time scale (0 freezes game time; the bullet-time camera lowers it).
  float timeScale = 1.0f;
  /// Scaled seconds of this frame; inside a physics step, the step length.
  float frameTime = 0.0f;
  /// Real seconds of this frame (capped at longestFrame).
  float realFrameTime = 0.0f;
  /// Scaled game seconds since start (advanced by frameTime each frame).
  double gameTime = 0.0;
  /// Unscaled seconds since start; in headless runs the sum of the fixed frame times.
  double realTime = 0.0;
  /// Length of one physics step in scaled seconds. Settable while running.
  float physicsStep = 0.02f;
  /// Scaled game time at the current physics step.
  double physicsTime = 0.0;
  /// Longest frame time the clocks accept (a stall is not replayed as a burst of steps).
  float longestFrame = 1.0f / 3.0f;
  /// Most physics steps run in one frame; the rest of the backlog is dropped.
  int maxStepsPerFrame = 8;
  /// Frames begun since start.
  int64_t frameCount = 0;
  /// Frames per second the loop aims at; <= 0 runs as fast as presenting allows.
  int targetFrameRate = 60;
  /// True while physics-step hooks run.
  bool inPhysicsStep = false;
};

}  // namespace qv
