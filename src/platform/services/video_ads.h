#pragma once
/// The video-advertising service: initialise once with the game's identifier, ask whether a
/// placement is ready, show it and hear back finished, skipped or failed.
///
///   auto& ads = services::videoAds();
///   ads.initialize(Config::get().text("ads.videoAdID"));
///   if (ads.isReady("rewardedVideo")) ads.show("rewardedVideo", [](AdResult r) { ... });
///
/// On desktop the service is a house-ad player: a short full-screen clip of the game's own
/// advert that the player may skip after kSkipAfter seconds. The clip itself is drawn by
/// whoever owns the GUI pass (the game's ad screen reads houseAds()); the service only keeps
/// time and reports. Results are always delivered on the main thread, from advance() or skip(),
/// never from inside show().
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace qv::services {

enum class AdResult { Finished = 0, Skipped = 1, Failed = 2 };
const char* adResultName(AdResult r);

class VideoAdService {
 public:
  using Callback = std::function<void(AdResult)>;
  virtual ~VideoAdService() = default;
  /// Starts the service for `gameId`. An empty identifier leaves it uninitialised (one log
  /// line). Returns true when the service is initialised after the call.
  virtual bool initialize(const std::string& gameId) = 0;
  virtual bool isInitialized() const = 0;
  /// True when `placement` can be shown now (initialised, and no video is playing).
  virtual bool isReady(std::string_view placement) const = 0;
  /// Shows `placement`; `done` later receives the result. False (and `done` is never called)
  /// when the placement is not ready.
  virtual bool show(std::string_view placement, Callback done) = 0;
  /// Number of successful initialize() calls (the one-facade rule is checked by it).
  virtual int initializeCount() const = 0;
};

/// The desktop service: a house advert of kClipSeconds, skippable after kSkipAfter seconds.
class HouseAdService : public VideoAdService {
 public:
  static constexpr float kClipSeconds = 15.0f;
  static constexpr float kSkipAfter = 5.0f;

  bool initialize(const std::string& gameId) override;
  bool isInitialized() const override { return !gameId_.empty(); }
  bool isReady(std::string_view placement) const override;
  bool show(std::string_view placement, Callback done) override;
  int initializeCount() const override { return initCount_; }

  /// A clip is on screen.
  bool playing() const { return playing_; }
  /// Seconds of the clip shown so far (real time: a paused game does not stop an advert).
  float elapsed() const { return elapsed_; }
  /// The skip button may be pressed.
  bool canSkip() const { return playing_ && elapsed_ >= kSkipAfter; }
  const std::string& placement() const { return placement_; }
  const std::string& gameId() const { return gameId_; }
  /// Moves the clip on by `realSeconds`; reports Finished at the end of the clip.
  void advance(float realSeconds);
  /// The player pressed skip: reports Skipped when allowed; false (nothing changes) before
  /// kSkipAfter.
  bool skip();
  /// The clip could not go on (the app was closed under it): reports Failed.
  void abort();

 private:
  void finish(AdResult r);
  std::string gameId_;
  int initCount_ = 0;
  bool playing_ = false;
  float elapsed_ = 0.0f;
  std::string placement_;
  Callback done_;
};

/// The installed service (a HouseAdService until another is installed).
VideoAdService& videoAds();
/// The installed service when it is the house-ad player, else nullptr.
HouseAdService* houseAds();
/// Installs `service` (nullptr: a fresh HouseAdService) and returns the previous one.
std::unique_ptr<VideoAdService> installVideoAdService(std::unique_ptr<VideoAdService> service);

}  // namespace qv::services
