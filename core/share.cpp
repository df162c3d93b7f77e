// Sharing a picture of the screen through the phone's share mechanism.
#include "core/game_script.h"
#include "online/deployment.h"
#include "platform/android.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/log.h"
#include "widgets/ui_scale_animation.h"

namespace rillmark {

void GameScript::shareScreenShot() {
  const std::string folder = files::persistentDataPath();
  const std::string path = folder + "/share.png";
  engine().requestScreenCapture(path, [this, folder, path](bool written) {
    if (!written) {
      log::write("share: the screen could not be captured to " + path);
      return;
    }
    using namespace android;
    JavaClass intentClass("android.content.Intent");
    JavaObject intent("android.content.Intent");
    intent.call("setAction", {intentClass.getStatic("ACTION_SEND")});
    JavaClass uriClass("android.net.Uri");
    JavaObject uri = uriClass.callStatic("parse", {std::string("file://") + folder + "/share.png"}, "android.net.Uri");
    intent.call("putExtra", {intentClass.getStatic("EXTRA_STREAM"), &uri});
    intent.call("setType", {std::string("image/jpeg")});
    intent.call("putExtra", {intentClass.getStatic("EXTRA_SUBJECT"), std::string("Rillmark")});
    intent.call("putExtra", {intentClass.getStatic("EXTRA_TEXT"),
                             "Save the tree, save the world! " + Deployment::storePage + "  #rillmark"});
    currentActivity().callVoid("startActivity", {&intent});
    // On the desktop there is no app to pick: tell the player where the picture is.
    if (shareNotice) shareNotice->show("Picture saved: " + path);
  });
  log::write("image path " + path);
}

}  // namespace rillmark
