/*
 * Turns contacts of the stage 2 tools into progress. Entering a tagged spot hands it to the
 * controller, which does the cleaning or drying. Staying in contact changes opacities directly, a
 * little per physics step, and the controller's update() reads them to see when dusting or rubbing
 * is complete. Leaving stops the sounds and particles that staying started.
 */
#include "stages/s2/s2_col.h"

#include <string_view>

#include "platform/scene/field_codec.h"
#include "platform/scene/runtime.h"
#include "platform/sprite/sprite.h"
#include "stages/drag/s2_drag.h"
#include "stages/s2/s2.h"

namespace lr::game {

namespace {
// A layer at opacity 1 takes about 20 steps of contact to clear.
constexpr float kRate = 0.05f;  // opacity change per physics step of contact

// Does what callController() does, for methods that take the touched spot as an argument.
void callSpotStep(Behaviour& from, void (s2::*fn)(GameObject&), std::string_view method, GameObject& spot) {
  s2& controller = from.find("s2").component<s2>();
  from.rt().traceCall(s2::info().name, method, CallVia::Direct);
  (controller.*fn)(spot);
}
}  // namespace

const ClassInfo& s2_col::info() {
  static const ClassInfo ci = ClassBuilder<s2_col>("s2_col").build();
  return ci;
}

void s2_col::onTriggerEnter(GameObject& other) {
  const std::string& self = gameObject().name();
  if (self == "dcollider" && other.CompareTag("p")) callSpotStep(*this, &s2::dry, "dry", other);
  if (self == "scollider" && other.CompareTag("d")) callSpotStep(*this, &s2::cleaner, "cleaner", other);
}

void s2_col::onTriggerStay(GameObject& other) {
  const std::string& self = gameObject().name();
  if (self == "bcollider" && other.name() == "dust") {
    GameObject& dust = find("dust");
    if (alpha(dust) > 0) {
      AudioSource& bp = find("bp").mustAudio();
      // This runs on every step of contact, so the sound is started only when silent; otherwise it
      // would restart each time.
      if (!bp.isPlaying()) bp.Play();
      find("ddd").mustParticles().Play();
      setAlpha(dust, alpha(dust) - kRate);
    } else {
      // Contact goes on while the tool flies off, so later steps find the component gone.
      if (auto* drag = find("t1").getComponent<s2_drag>()) rt().RemoveComponent(*drag);
      find("ddd").mustParticles().Stop();
      find("bp").mustAudio().Stop();
    }
  }
  if (self == "t4") {
    rt().info(other.name());
    if (other.name() == "lcollider") {
      // j1 stands for all three: once it reaches 1, none is raised further. j2 and j3 must not
      // start below j1, or the controller's check would never see all three at 1.
      if (alpha(find("j1")) < 1) {
        for (const char* shine : {"j1", "j2", "j3"}) {
          GameObject& j = find(shine);
          setAlpha(j, alpha(j) + kRate);
        }
        AudioSource& sp = find("sp").mustAudio();
        if (!sp.isPlaying()) sp.Play();
      } else {
        find("sp").mustAudio().Stop();
      }
    }
  }
}

void s2_col::onTriggerExit(GameObject& other) {
  const std::string& self = gameObject().name();
  if (self == "bcollider" && other.name() == "dust") {
    find("ddd").mustParticles().Stop();
    find("bp").mustAudio().Stop();
  }
  if (self == "t4") {
    rt().info(other.name());
    if (other.name() == "lcollider") find("sp").mustAudio().Stop();
  }
}

}  // namespace lr::game
