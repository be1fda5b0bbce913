#pragma once
// A headless engine with the input module, stepped one frame at a time.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/input/input.h"
#include "platform/input/touch_controls.h"

namespace qv::testing {

struct InputFixture : ::testing::Test {
  void SetUp() override {
    setLogToStderr(false);
    registerInputTypes();
    EngineConfig config;
    config.headless = true;
    engine = std::make_unique<Engine>(config);
    input = engine->addModule<InputSystem>();
  }
  void TearDown() override {
    engine.reset();
    setLogToStderr(true);
  }
  /// Injects the events, then runs one frame.
  void frame(std::initializer_list<InputEvent> events = {}) {
    for (auto& e : events) input->inject(e);
    engine->frame();
  }

  std::unique_ptr<Engine> engine;
  InputSystem* input = nullptr;
};

}  // namespace qv::testing
