// The 2D game runtime: scenes, objects, components, the frame loop, pointer and trigger
// dispatch, delayed calls and routines, and the services game code reaches (tweens,
// random, preferences, HTTP, logs). One Runtime per game process; it talks to the
// platform only through Host. Its definitions are split by concern over runtime*.cpp
// (runtime.cpp lists them).
//
// One frame (step):
//   0. HTTP replies delivered; the overlay's frame start; input edges derived from the host's state
//   1. fixed steps of 0.02 s: trigger enter / stay / exit
//   2. pointer: press to the topmost collider, drag every frame while held, release to the
//      pressed object; tap buttons and UI buttons on release over the pressed object
//   3. components added since the last frame start; then every update, in scene order;
//      sprite animators and particles advance
//   4. delayed calls and routines that are due
//   5. tweens advance; completions call their methods by name
//   6. removed components and destroyed objects go; a requested scene load happens
//   7. the draw list is built and presented
// A frame held by a full-screen ad or the parental gate runs only the overlay's frame start,
// the top layer's pointer and the drawing (modalStep); game time stands still.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/random.h"
#include "platform/core/trace.h"
#include "platform/host.h"
#include "platform/net/http.h"
#include "platform/render/draw_list.h"
#include "platform/scene/broad_phase.h"
#include "platform/scene/class_info.h"
#include "platform/scene/object.h"
#include "platform/core/prefs.h"
#include "platform/scene/object_table.h"
#include "platform/tween/tween_engine.h"

namespace lr {

enum class CallVia { Tween, Invoke, Routine, Tap, Direct, Loader };
const char* callViaName(CallVia via);

struct SceneEntry {
  std::string name;
  std::string file;  // path of the scene file
};

#ifndef LR_FAMILY_MODE
#define LR_FAMILY_MODE 1
#endif

struct RuntimeConfig {
  uint64_t seed = 1;
  // Family mode: a parental gate before any address leaves the game, one ad on screen at a
  // time, ads marked as ads. Off, the game plays exactly its plain rules.
  bool familyMode = LR_FAMILY_MODE != 0;
  float fixedStep = 0.02f;
  std::string assetsDir = {};
  // The address that relative HTTP addresses resolve against: where the game's own feed
  // (the cross-promotion entries) is served. Empty: relative addresses go out as they are.
  std::string feedBase = {};
};

// Orthographic camera: 6.4 world units high at the design size 1024 x 640 (16:10).
struct Camera {
  static constexpr float kDesignWidth = 1024, kDesignHeight = 640;
  Vec2 center{0, 0};
  float halfHeight = 3.2f;
  float halfWidth() const { return halfHeight * kDesignWidth / kDesignHeight; }
  // Screen pixels (origin bottom-left) to world units; depth is ignored (orthographic).
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  Vec3 WorldToScreenPoint(Vec3 world) const;
  // Puts a draw item of a screen layer on the screen: its origin at `corner` (design-size
  // pixels, origin bottom-left; a text's anchor), its axes `size` pixels long (a text's
  // glyph height on both).
  void placeOnScreen(DrawItem& item, Vec2 corner, Vec2 size) const;
};

class SceneLoader;
class TextureStore;
class ParentalGate;

// A layer above the scene, run by the platform rather than by scene objects (the ad networks'
// banners and full-screen ads). It hears the start of every frame, even while game time
// stands still; its draw items go after the scene's. While the runtime is modal the overlay
// alone gets the pointer, unless the parental gate (the layer above it) is open.
class Overlay {
 public:
  virtual ~Overlay() = default;
  // The first thing of every frame, `dt` the frame's real step: deliver what is due.
  virtual void beginFrame(float dt) = 0;
  // Modal frames only: the pointer in screen pixels, its state and this frame's edges.
  virtual void pointer(Vec2 screen, bool down, bool pressed, bool released) = 0;
  // Appends to the sorted list of a frame that is shown.
  virtual void draw(std::vector<DrawItem>& items, const Camera& camera) = 0;
};

class Runtime {
 public:
  Runtime(Host& host, const ClassRegistry& classes, RuntimeConfig config = {});
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The process's runtime, for static facades (ads, analytics) that game code calls without
  // arguments. Set by the constructor, cleared by the destructor; null when there is none.
  static Runtime* current() { return current_; }

  // --- scenes ---
  void setBuildScenes(std::vector<SceneEntry> scenes);
  const std::vector<SceneEntry>& buildScenes() const { return scenes_; }
  // Requests a load; it happens at the end of the current frame (at once before the first frame).
  void LoadScene(int buildIndex);
  void LoadScene(std::string_view name);
  // Has the host get the pictures of scene `buildIndex` ready ahead of its load (a loading
  // scene knows the next one), so that the frame it opens in does not read them. Nothing for
  // an index not in the build or a broken file: loading it reports them.
  void prepareScene(int buildIndex);
  int sceneIndex() const { return sceneIndex_; }
  const std::string& sceneName() const { return sceneName_; }
  // Set when a scene file could not be loaded: the message names file, object and field.
  const std::string& fatalError() const { return fatal_; }

  // --- objects ---
  GameObject& createObject(std::string name, GameObject* parent = nullptr);
  GameObject* get(ObjectId id) const;
  GameObject& get(ObjectRef ref) const;  // throws LookupError
  // The first active object with that name, in scene order; throws LookupError.
  GameObject& find(std::string_view name) const;
  GameObject* tryFind(std::string_view name) const;
  void Destroy(GameObject& obj);  // deferred to the end of the frame, children included
  void DontDestroyOnLoad(GameObject& obj);
  // Every live object in scene order (the root objects and their children, depth first).
  void forEachObject(const std::function<void(GameObject&)>& fn) const;
  size_t objectCount() const;

  // --- components ---
  Behaviour& AddComponent(GameObject& obj, std::string_view className);  // throws LookupError("class")
  template <class T>
  T& AddComponent(GameObject& obj) {
    return static_cast<T&>(AddComponent(obj, T::info().name));
  }
  // Takes effect at the end of the frame; the component gets no further calls from now on.
  void RemoveComponent(Behaviour& c);
  const ClassRegistry& classes() const { return classes_; }

  // --- calls by name ---
  // Calls `method` (no arguments) on every component of `obj` that has it; returns how many.
  int callMethod(GameObject& obj, std::string_view method, CallVia via);
  int callMethod(GameObject& obj, std::string_view method, std::string_view arg, CallVia via);
  // Records a direct call from game code in the trace.
  void traceCall(std::string_view cls, std::string_view method, CallVia via);
  // The dispatch boundary: runs fn; a LookupError is logged "object not found: NAME (in LABEL)".
  template <class F>
  void dispatch(std::string_view cls, std::string_view method, F&& fn) {
    try {
      fn();
    } catch (const LookupError& e) {
      reportLookupError(e, cls, method);
    }
  }

  void Invoke(Behaviour& owner, std::string_view method, float delay);
  void StartCoroutine(Behaviour& owner, Routine routine, std::string_view name);
  void onStartup(std::function<void()> hook);
  // Subscribes to the application-quitting notification (runs once, before components hear it).
  void onQuitting(std::function<void()> fn) { quittingHooks_.push_back(std::move(fn)); }

  // --- for the scene loader ---
  // Attaches a component without running awake; finishLoad runs awake and onEnable of the
  // loaded components in scene order and starts audio and particles marked to play on awake.
  Behaviour& attachForLoad(GameObject& obj, const ClassInfo& ci);
  void finishLoad(const std::vector<Behaviour*>& loaded);

  // --- for GameObject ---
  void setObjectActive(GameObject& obj, bool on);
  void reparented(GameObject& obj, GameObject* oldParent, GameObject* newParent);

  // --- time and frame ---
  void step(float dt);
  double time() const { return time_; }
  float deltaTime() const { return dt_; }
  uint64_t frame() const { return frame_; }

  // --- services ---
  TweenEngine& tweens() { return *tweens_; }
  Random& random() { return random_; }
  Random& effectsRandom() { return effectsRandom_; }
  Prefs& prefs() { return *prefs_; }
  Http& http() { return *http_; }
  Trace& trace() { return trace_; }
  Camera& camera() { return camera_; }
  Host& host() { return host_; }
  const RuntimeConfig& config() const { return config_; }
  bool familyMode() const { return config_.familyMode; }

  // --- input ---
  Vec2 pointerScreen() const { return input_.pointer; }
  // Whether the pointer (mouse button or finger) is down this frame.
  bool pointerDown() const { return input_.pointerDown; }
  Vec3 pointerWorld() const { return camera_.ScreenToWorldPoint({input_.pointer.x, input_.pointer.y, 0}); }
  bool backKeyUp() const { return backUp_; }
  bool backKeyDown() const { return backDownEdge_; }
  bool cursorVisible() const { return cursorVisible_; }
  // Whether the object answers a press: an enabled tap button, an interactable UI button or
  // a component that takes the pointer (drag components). A press on anything else (a
  // disabled button too) is a miss.
  bool takesTouch(const GameObject& obj) const;
  // Where a press lands (null for nothing): the topmost collider under the point, or, when
  // that one does not answer a press, the nearest thing that answers whose press area holds
  // the point and that is drawn above it. Objects whose own picture is hidden (sprite or UI
  // image off or fully transparent) are passed over; pure hit boxes are not. Presses and the
  // releases that make taps use it.
  GameObject* pressTarget(Vec3 world) const { return hitTest(world); }
  // The area, world units, in which a press reaches `obj` when it answers a press: its
  // collider's world box, grown to at least kMinPressSize a side or to the press area the
  // scene asks for. Empty without a collider.
  PressArea pressArea(const GameObject& obj) const;
  // True in the frame of a press that reached nothing which takes a touch (scenery or empty
  // screen), from the pointer phase on; components give such a press a small answer.
  bool pressMissed() const { return pressMissed_; }
  void setCursorVisible(bool v);

  // --- platform ---
  void info(std::string_view line);
  void error(std::string_view line);
  // Opens an http or https address in the browser or store; in family mode only once a
  // grown-up has answered the parental gate.
  void OpenURL(std::string_view url);
  ParentalGate& gate() { return *gate_; }
  const ParentalGate& gate() const { return *gate_; }
  void Quit();
  bool quitRequested() const { return quit_; }
  Reachability internetReachability();
  void setFullScreen(bool on);
  void setOrientationLandscapeLeft();
  // Calls every component's onApplicationQuit once.
  void notifyQuitting();

  // Sound voices for audio sources.
  void audioPlay(AudioSource& src);
  void audioStop(AudioSource& src);

  const DrawList& drawList() const { return drawList_; }

  // The overlay (null for none). While modal - a full-screen ad shows - game time, the
  // scene's frame and the sounds pause and the pointer goes to the overlay only. The
  // parental gate holds the game the same way, above the overlay, and takes the pointer
  // and the back key from it while open.
  void setOverlay(Overlay* overlay) { overlay_ = overlay; }
  Overlay* overlay() const { return overlay_; }
  void setModal(bool on);
  bool modal() const { return modal_; }
  // Panels that cover the scene (the privacy panel, the parental gate) say so while they
  // show, counted; in family mode the ad layer puts no banner over them.
  void coverScreen(bool on) { covers_ += on ? 1 : (covers_ > 0 ? -1 : 0); }
  bool screenCovered() const { return covers_ > 0; }

  // Downloaded pictures: the host run hands over the renderer's texture store; a picture
  // added here goes into it under a new id, which a UiImage's textureId then names. Without a
  // store (runs that draw nothing) the id is still given and the pixels are dropped.
  void setTextureStore(TextureStore* store) { textures_ = store; }
  unsigned addTexture(int width, int height, std::vector<uint8_t> rgba);
  // Lets the store go of a picture that addTexture gave (replaced, or no longer shown).
  void dropTexture(unsigned id);

 private:
  friend class SceneLoader;
  struct Slot {
    std::unique_ptr<GameObject> obj;
    uint32_t gen = 0;
  };
  struct Delayed {
    ObjectId owner;
    Behaviour* component;
    std::string method;
    double due;
    bool dead = false;
  };
  struct RunningRoutine {
    ObjectId owner;
    Behaviour* component;
    Routine::Handle handle;
    std::string name;
    double due = 0;
    bool dead = false;
  };

  void reportLookupError(const LookupError& e, std::string_view cls, std::string_view method);
  int callMethod(GameObject& obj, std::string_view method, const std::string_view* arg, CallVia via);
  void doLoadScene();
  void fixedSteps();
  void pointerPhase();
  void startAndUpdate();
  void timersPhase();
  void endOfFrame();
  void buildDrawList();
  void modalStep(float dt);
  bool held() const;
  void holdSounds();
  void openAddress(std::string_view url);
  void destroyAll(const std::vector<GameObject*>& doomed);
  void destroyNow(GameObject& obj);
  void processDestroys();
  void compactBehaviours();
  void removeDeadComponents();
  void killOwnedBy(ObjectId id, Behaviour* component);
  void killOrphanedTimers();
  void sweepTimers();
  void resumeRoutine(RunningRoutine& r);
  Behaviour& attach(GameObject& obj, const ClassInfo& ci);
  void activateTree(GameObject& obj, bool on, bool root);
  void physicsStep();
  void findContacts();
  void refreshPartLists();
  void sortDrawKeys();
  GameObject* hitTest(Vec3 world) const;
  GameObject* exactHit(Vec3 world) const;
  static bool pictureHidden(const GameObject& obj);
  static bool drawnAbove(const GameObject& a, const GameObject& b);
  void fireButton(GameObject& self, const ClickBinding& click);

  static inline Runtime* current_ = nullptr;
  Host& host_;
  const ClassRegistry& classes_;
  RuntimeConfig config_;
  Trace trace_;
  Random random_;
  Random effectsRandom_;
  Camera camera_;
  ObjectTable objects_;  // the live objects by id, for the services that keep ids (tweens)
  std::unique_ptr<TweenEngine> tweens_;
  std::unique_ptr<Prefs> prefs_;
  std::unique_ptr<Http> http_;

  std::vector<SceneEntry> scenes_;
  int sceneIndex_ = -1;
  std::string sceneName_;
  int pendingScene_ = -1;
  std::string fatal_;
  std::vector<std::unique_ptr<class LoadedScene>> loadedScenes_;  // collections, materials, paths

  std::vector<Slot> slots_;
  std::vector<uint32_t> freeSlots_;
  std::vector<GameObject*> roots_;  // in scene order
  // Objects destroyed by the destroyAll in progress, freed (and unlisted from roots_) at its end.
  std::vector<std::unique_ptr<GameObject>> retired_;
  int destroying_ = 0;
  uint64_t nextOrder_ = 1;
  uint64_t loadFirstOrder_ = 0;  // objects created by the scene load in progress
  std::vector<Behaviour*> behaviours_;  // scene order of creation
  std::vector<Behaviour*> updaters_;    // those of behaviours_ whose class has a per-frame call
  std::vector<Behaviour*> toStart_;
  bool componentsRemoved_ = false;  // the behaviour list needs compacting
  bool componentsToFree_ = false;   // removed components wait to be freed
  bool objectsDestroyed_ = false;
  // Objects with parts that a frame phase visits, in slot order, gathered again only when an
  // object came or went or a part slot changed (partSlotChanges).
  struct PartLists {
    std::vector<GameObject*> colliders;  // a collider
    std::vector<GameObject*> drawn;      // a part that draws
    std::vector<GameObject*> animated;   // a sprite animator or particles
    uint64_t partChanges = ~uint64_t{0};
    bool objectsChanged = true;
  } partLists_;
  std::vector<Delayed> delayed_;
  std::vector<Delayed> delayedAdded_;
  std::vector<RunningRoutine> routines_;
  std::vector<RunningRoutine> routinesAdded_;
  std::vector<std::function<void()>> startupHooks_;
  std::vector<std::function<void()>> quittingHooks_;
  bool startupDone_ = false;

  // Triggers: pairs in contact, by object ids.
  struct Contact {
    ObjectId a, b;
    bool seen;
  };
  std::vector<Contact> contacts_;
  struct TriggerEvent {
    ObjectId a, b;
    int kind;  // 0 enter, 1 stay, 2 exit
  };
  std::vector<TriggerEvent> events_;
  std::vector<GameObject*> colliders_;
  std::vector<Box> boxes_;
  BroadPhase broadPhase_;
  std::vector<BroadPhase::Pair> candidates_;
  struct ContactKey {
    uint64_t a, b;
    uint32_t index;
  };
  std::vector<ContactKey> contactKeys_;  // contacts_ sorted, to find a pair's contact
  std::vector<struct Quad> quads_;
  double physicsAccum_ = 0;
  int walking_ = 0;            // > 0 while a component list is being walked
  bool walkingTimers_ = false;
  std::vector<Behaviour*> startBatch_;

  InputState input_;
  bool prevPointerDown_ = false;
  bool prevBackDown_ = false;
  bool backUp_ = false;
  bool backDownEdge_ = false;
  ObjectId pressed_;
  bool cursorVisible_ = true;

  double time_ = 0;
  float dt_ = 0;
  uint64_t frame_ = 0;
  bool quit_ = false;
  bool quittingNotified_ = false;
  unsigned nextVoice_ = 1;
  TextureStore* textures_ = nullptr;
  unsigned nextTexture_ = 1;
  Overlay* overlay_ = nullptr;
  bool modal_ = false;
  bool soundsHeld_ = false;
  std::unique_ptr<ParentalGate> gate_;
  int covers_ = 0;
  bool pressMissed_ = false;
  DrawList drawList_;
  std::vector<DrawItem> drawScratch_;  // items in scene order, before sorting
  struct DrawKey {
    int sorting;
    float z;
    uint64_t order;
    uint32_t index;
  };
  std::vector<DrawKey> drawKeys_;
  std::vector<DrawKey> lastKeys_;  // the last frame's keys, in scene order
  std::vector<DrawKey> drawSorted_;
  std::vector<uint32_t> drawOrder_;  // the last frame's sorted item indices, tried first
};

}  // namespace lr
