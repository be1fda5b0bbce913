/*
 * Captures the screen, saves it as a PNG and passes the file to the share service, all inside a
 * sequence started by the button. isProcessing stays up from the press until the sequence ends, so
 * further presses are ignored meanwhile. Feedback is a timed notice, shown in the scene's Text
 * when one is assigned and drawn in the gui pass otherwise. A second component sends plain text
 * through the same service.
 */
#include "game/share/share.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/render/capture.h"
#include "platform/services/config.h"
#include "platform/services/services.h"
#include "platform/ui/gui.h"

namespace qv::game {

// ---- ShareButtonScript ------------------------------------------------------------------------

void ShareButtonScript::describe(Describer& d) {
  Component::describe(d);
  d.field("isProcessing", isProcessing);
  d.field("message", message);
  d.field("notice", notice);
  d.method("ButtonShare", &ShareButtonScript::ButtonShare);
}

void ShareButtonScript::ButtonShare() {
  if (isProcessing) return;
  isProcessing = true;
  Engine::get().startSequence(this, shareScreenshot());
}

Sequence ShareButtonScript::shareScreenshot() {
  // Waiting for the end of the frame lets the capture read a finished picture.
  co_await waitEndOfFrame();
  // Every failing step ends the share and lowers the flag, so the next press tries again.
  RgbImage image = captureScreen();
  if (image.empty()) {
    logWarning("Share: the screen could not be read; nothing shared");
    isProcessing = false;
    co_return;
  }
  const std::vector<uint8_t> png = encodePng(image);
  auto path = services::saveScreenshot(png);
  if (!path) {
    isProcessing = false;
    co_return;
  }
  lastPath_ = *path;
  auto& share = services::shareService();
  const bool sent = share.shareImage(*path, message);
  // The desktop service gets the notice even after a successful share; other services get it only
  // when sharing failed. The file is already saved by then, so the path holds either way.
  if (dynamic_cast<services::DesktopShare*>(&share) || !sent) showNotice("Screenshot saved: " + *path);
  isProcessing = false;
}

void ShareButtonScript::showNotice(const std::string& text) {
  noticeText_ = text;
  // A new notice restarts the countdown, even if an earlier one is still showing.
  noticeLeft_ = kNoticeSeconds;
  if (Text* t = notice.get()) {
    t->text = text;
    t->object()->setActive(true);
  }
}

void ShareButtonScript::onFrame() {
  if (noticeLeft_ <= 0) return;
  // Real time, not scaled time, so slowing or pausing the game clock doesn't hold the notice on
  // screen.
  noticeLeft_ -= clocks().realFrameTime;
  if (noticeLeft_ <= 0) {
    noticeText_.clear();
    if (Text* t = notice.get()) t->object()->setActive(false);
  }
}

void ShareButtonScript::onGuiPass() {
  if (noticeText_.empty() || notice) return;
  const float W = float(gui::screenWidth()), H = float(gui::screenHeight());
  gui::Style s;
  // Text scales with the screen height but stays readable on small ones: 720 gives 21, while 300
  // would give 9 and is raised to 12.
  s.fontSize = std::max(12, int(H * 0.03f));
  s.alignment = TextAnchor::MiddleCenter;
  s.textColor = Color::white();
  s.background = Color(0.03f, 0.04f, 0.06f, 0.8f);
  s.padding = H * 0.01f;
  s.wordWrap = true;
  gui::label({W * 0.1f, H * 0.86f, W * 0.8f, H * 0.08f}, noticeText_, s);
}

// ---- ShareNetwork -----------------------------------------------------------------------------

void ShareNetwork::describe(Describer& d) {
  Component::describe(d);
  d.field("link", link);
  d.field("subject", subject);
  d.method("shareText", &ShareNetwork::shareText);
}

void ShareNetwork::onCreate() {
  // A subject already set on the component wins over the configured text.
  if (subject.empty()) subject = Config::get().text("urls.rate");
}

void ShareNetwork::shareText() {
  services::shareService().shareText(link);
}

}  // namespace qv::game
