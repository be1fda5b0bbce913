/*
 * Runs the house adverts as a small timed state machine and holds the installed advert service. A
 * clip starts in show() and ends through advance(), skip() or abort(), all of which go through
 * finish(), so each accepted show() reports at most once. Time moves only when the owner calls
 * advance().
 */
#include "platform/services/video_ads.h"

#include "platform/core/log.h"

namespace qv::services {
namespace {

std::unique_ptr<VideoAdService>& installed() {
  static std::unique_ptr<VideoAdService> s;
  return s;
}

}  // namespace

const char* adResultName(AdResult r) {
  switch (r) {
    case AdResult::Finished:
      return "finished";
    case AdResult::Skipped:
      return "skipped";
    case AdResult::Failed:
      return "failed";
  }
  return "?";
}

bool HouseAdService::initialize(const std::string& gameId) {
  if (gameId.empty()) {
    logWarning("Video ads: no game identifier (ads.videoAdID in the configuration); ads stay off");
    // An identifier from an earlier call stays in force, so this can still return true.
    return isInitialized();
  }
  gameId_ = gameId;
  ++initCount_;
  logInfo("Video ads: house adverts ready for game ", gameId_);
  return true;
}

bool HouseAdService::isReady(std::string_view placement) const {
  return isInitialized() && !playing_ && !placement.empty();
}

bool HouseAdService::show(std::string_view placement, Callback done) {
  if (!isReady(placement)) return false;
  playing_ = true;
  elapsed_ = 0.0f;
  placement_ = std::string(placement);
  done_ = std::move(done);
  return true;
}

void HouseAdService::advance(float realSeconds) {
  // Written as a negated comparison so that NaN is turned away too; added to elapsed_, it would
  // keep the clip from ever ending.
  if (!playing_ || !(realSeconds > 0.0f)) return;
  elapsed_ += realSeconds;
  if (elapsed_ >= kClipSeconds) finish(AdResult::Finished);
}

bool HouseAdService::skip() {
  if (!canSkip()) return false;
  finish(AdResult::Skipped);
  return true;
}

void HouseAdService::abort() {
  if (playing_) finish(AdResult::Failed);
}

void HouseAdService::finish(AdResult r) {
  // Cleared before the callback runs; otherwise a show() made from inside it would be refused.
  playing_ = false;
  // The callback may show the next advert; hand it over before running it.
  Callback done = std::move(done_);
  done_ = nullptr;
  // Logged before the callback, which may overwrite placement_ by starting another clip.
  logInfo("Video ad ", placement_, ": ", adResultName(r));
  if (done) done(r);
}

VideoAdService& videoAds() {
  auto& s = installed();
  if (!s) s = std::make_unique<HouseAdService>();
  return *s;
}

HouseAdService* houseAds() {
  // Creates the default player if none is installed, so null means a different kind of service is
  // in place.
  return dynamic_cast<HouseAdService*>(&videoAds());
}

std::unique_ptr<VideoAdService> installVideoAdService(std::unique_ptr<VideoAdService> service) {
  std::swap(service, installed());
  return service;
}

}  // namespace qv::services
