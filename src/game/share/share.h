#pragma once
/// Sharing from the game: a screenshot of the screen (ShareButtonScript) or a line of text
/// (ShareNetwork) through the platform's share mechanism (services::shareService(): the share
/// sheet on a phone; on desktop the text goes to the clipboard and the screenshot stays in the
/// data folder, its path shown on screen for a few seconds).
#include <string>

#include "platform/core/scheduler.h"
#include "platform/ui/widgets.h"

namespace qv::game {

class ShareButtonScript : public Component {
  QV_COMPONENT(ShareButtonScript)
 public:
  /// How long the saved path stays on screen on desktop, real seconds.
  static constexpr float kNoticeSeconds = 4.0f;

  bool isProcessing = false;
  std::string message;  ///< sent with the screenshot
  /// Optional label for the saved path; without one the notice is drawn by the GUI pass.
  Ref<Text> notice;

  /// Starts the screenshot share unless one is in progress.
  void ButtonShare();
  /// Full path of the last screenshot written ("" before the first).
  const std::string& lastPath() const { return lastPath_; }

  void describe(Describer& d) override;
  void onFrame() override;
  void onGuiPass() override;

 private:
  Sequence shareScreenshot();
  void showNotice(const std::string& text);
  std::string lastPath_;
  std::string noticeText_;
  float noticeLeft_ = 0;
};

class ShareNetwork : public Component {
  QV_COMPONENT(ShareNetwork)
 public:
  std::string link = "Quorvex";
  /// Not used by the share; the game's store page (urls.rate) when the scene leaves it empty.
  std::string subject;

  void shareText();

  void describe(Describer& d) override;
  void onCreate() override;
};

}  // namespace qv::game
