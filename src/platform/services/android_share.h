#pragma once
/// Sharing on an Android phone: the system share sheet (an ACTION_SEND intent) started from the
/// app's activity. Built only for Android; on other systems this header declares nothing.
///
/// Images are sent as "image/png" with the message as EXTRA_TEXT. From Android 7 (API 24) on a
/// plain file:// address is refused across apps, so the file goes through the app's file
/// provider (authority "<package>.fileprovider", declared in the manifest with a path that
/// covers the data folder) and the receiving app gets read permission for it.
#include "platform/services/services.h"

#ifdef __ANDROID__
namespace qv::services {

class AndroidShare : public ShareService {
 public:
  bool shareImage(const std::string& imagePath, const std::string& message) override;
  bool shareText(const std::string& text) override;
};

}  // namespace qv::services
#endif
