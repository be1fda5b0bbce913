/*
 * Opens the system share sheet by driving Android's Java API through JNI, for an image with a
 * message or for text alone. A public call first opens a Jni scope that owns the local references
 * made while it runs. For an image, uriFor turns the path into an address the receiving app can
 * open; sendIntent then builds the intent and starts it from the activity. The helpers check for
 * Java exceptions after groups of calls, and a caught one becomes a logged warning and a false or
 * null result that ends the share.
 */
#include "platform/services/android_share.h"

#ifdef __ANDROID__
#include <SDL.h>
#include <SDL_system.h>
#include <jni.h>

#include "platform/core/log.h"

namespace qv::services {
namespace {

/// Local references of one share call, released when it ends.
class Jni {
 public:
  Jni() : env_(static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv())) {
    // The frame has room for at least 32 local references. What the helpers create lands in it, so
    // their early returns need no cleanup of their own.
    if (env_) env_->PushLocalFrame(32);
  }
  ~Jni() {
    // Null means that no reference is carried out of the frame, so a Java object obtained during a
    // share must not be kept after it.
    if (env_) env_->PopLocalFrame(nullptr);
  }
  JNIEnv* env() const { return env_; }
  /// True (and the exception cleared and logged) when the last call threw.
  bool failed(const char* step) {
    if (!env_->ExceptionCheck()) return false;
    env_->ExceptionDescribe();
    // JNI forbids most calls while an exception is pending, and one left set would be thrown in
    // Java once native code returns there.
    env_->ExceptionClear();
    logWarning("Share: ", step, " failed on the Java side");
    return true;
  }

 private:
  JNIEnv* env_;
};

jstring str(JNIEnv* env, const std::string& s) {
  return env->NewStringUTF(s.c_str());
}

jobject staticString(JNIEnv* env, jclass cls, const char* name) {
  // A missing field gives a null ID and leaves NoSuchFieldError pending, which the caller's next
  // failed() reports.
  jfieldID f = env->GetStaticFieldID(cls, name, "Ljava/lang/String;");
  return f ? env->GetStaticObjectField(cls, f) : nullptr;
}

/// A send intent of `type`, with the EXTRA_TEXT `text`, started from the activity.
bool sendIntent(Jni& jni, const char* type, const std::string& text, jobject streamUri) {
  JNIEnv* env = jni.env();
  jobject activity = static_cast<jobject>(SDL_AndroidGetActivity());
  if (!activity) {
    logWarning("Share: no Android activity");
    return false;
  }
  jclass intentCls = env->FindClass("android/content/Intent");
  if (jni.failed("finding android.content.Intent")) return false;
  jobject intent = env->NewObject(intentCls, env->GetMethodID(intentCls, "<init>", "()V"));
  jmethodID setAction =
      env->GetMethodID(intentCls, "setAction", "(Ljava/lang/String;)Landroid/content/Intent;");
  jmethodID setType = env->GetMethodID(intentCls, "setType", "(Ljava/lang/String;)Landroid/content/Intent;");
  // putExtra is overloaded: the second parameter in the descriptor selects the String version here
  // and the Parcelable version, which takes the Uri, below.
  jmethodID putString = env->GetMethodID(intentCls, "putExtra",
                                         "(Ljava/lang/String;Ljava/lang/String;)Landroid/content/Intent;");
  jmethodID putParcel = env->GetMethodID(
      intentCls, "putExtra", "(Ljava/lang/String;Landroid/os/Parcelable;)Landroid/content/Intent;");
  jmethodID addFlags = env->GetMethodID(intentCls, "addFlags", "(I)Landroid/content/Intent;");
  if (jni.failed("reading the Intent methods")) return false;
  env->CallObjectMethod(intent, setAction, staticString(env, intentCls, "ACTION_SEND"));
  env->CallObjectMethod(intent, setType, str(env, type));
  env->CallObjectMethod(intent, putString, staticString(env, intentCls, "EXTRA_TEXT"), str(env, text));
  // shareText passes null and so skips both the stream and the read grant.
  if (streamUri) {
    env->CallObjectMethod(intent, putParcel, staticString(env, intentCls, "EXTRA_STREAM"), streamUri);
    constexpr jint kGrantReadUriPermission = 0x00000001;
    env->CallObjectMethod(intent, addFlags, kGrantReadUriPermission);
  }
  if (jni.failed("building the intent")) return false;
  jclass activityCls = env->GetObjectClass(activity);
  jmethodID start = env->GetMethodID(activityCls, "startActivity", "(Landroid/content/Intent;)V");
  env->CallVoidMethod(activity, start, intent);
  // DeleteLocalRef is among the few JNI calls allowed with an exception pending, so it can come
  // before the check on startActivity.
  env->DeleteLocalRef(activity);
  // True means that startActivity did not throw, not that the user went on to send anything.
  return !jni.failed("starting the share sheet");
}

/// content:// address of `path` through the app's file provider (Android 7 and later), or the
/// file:// address on older systems.
jobject uriFor(Jni& jni, const std::string& path) {
  // The returned reference lives in the caller's Jni frame, so it is still valid when shareImage
  // hands it to sendIntent.
  JNIEnv* env = jni.env();
  jclass version = env->FindClass("android/os/Build$VERSION");
  const jint sdk = env->GetStaticIntField(version, env->GetStaticFieldID(version, "SDK_INT", "I"));
  if (jni.failed("reading the Android version")) return nullptr;
  if (sdk < 24) {
    jclass uriCls = env->FindClass("android/net/Uri");
    jmethodID parse = env->GetStaticMethodID(uriCls, "parse", "(Ljava/lang/String;)Landroid/net/Uri;");
    jobject uri = env->CallStaticObjectMethod(uriCls, parse, str(env, "file://" + path));
    return jni.failed("parsing the file address") ? nullptr : uri;
  }
  jobject activity = static_cast<jobject>(SDL_AndroidGetActivity());
  jclass contextCls = env->GetObjectClass(activity);
  jmethodID packageName = env->GetMethodID(contextCls, "getPackageName", "()Ljava/lang/String;");
  auto pkg = static_cast<jstring>(env->CallObjectMethod(activity, packageName));
  const char* pkgChars = env->GetStringUTFChars(pkg, nullptr);
  // The characters are copied here before their release below. Package "org.example.app" gives
  // "org.example.app.fileprovider", which has to match the manifest's authority.
  const std::string authority = std::string(pkgChars) + ".fileprovider";
  env->ReleaseStringUTFChars(pkg, pkgChars);
  jclass fileCls = env->FindClass("java/io/File");
  jobject file =
      env->NewObject(fileCls, env->GetMethodID(fileCls, "<init>", "(Ljava/lang/String;)V"), str(env, path));
  jclass provider = env->FindClass("androidx/core/content/FileProvider");
  if (jni.failed("finding the file provider")) return nullptr;
  jmethodID getUri =
      env->GetStaticMethodID(provider, "getUriForFile",
                             "(Landroid/content/Context;Ljava/lang/String;Ljava/io/File;)Landroid/net/Uri;");
  jobject uri = env->CallStaticObjectMethod(provider, getUri, activity, str(env, authority), file);
  env->DeleteLocalRef(activity);
  // getUriForFile throws for a file outside the folders the provider declares; the null result
  // then makes shareImage return false before any intent is built.
  return jni.failed("handing the file to the file provider") ? nullptr : uri;
}

}  // namespace

bool AndroidShare::shareImage(const std::string& imagePath, const std::string& message) {
  Jni jni;
  if (!jni.env()) return false;
  jobject uri = uriFor(jni, imagePath);
  if (!uri) return false;
  return sendIntent(jni, "image/png", message, uri);
}

bool AndroidShare::shareText(const std::string& text) {
  Jni jni;
  if (!jni.env()) return false;
  return sendIntent(jni, "text/plain", text, nullptr);
}

}  // namespace qv::services
#endif
