// Particle system: a burst or a stream of small coloured quads (soft dots, or a picture
// tinted by each particle's colour), simulated by the runtime with its own random stream so
// effects never change the game's random sequence.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/random.h"

namespace lr {

class GameObject;
struct DrawItem;

struct Particle {
  Vec3 position;
  Vec3 velocity;
  float age = 0;
  float lifetime = 1;
  float size = 0.1f;
  float spin = 0;
  float rotation = 0;
  Color color;
};

class ParticleSystem {
 public:
  GameObject* owner = nullptr;
  // Settings (scene file "particles").
  std::string preset;       // name, for art and the trace
  int burst = 20;           // particles emitted at once on Play
  float rate = 0;           // particles per second while emitting
  float duration = 1;       // seconds of emission
  bool loop = false;
  float lifetime = 1;
  float speed = 2;
  float spread = 360;       // degrees around `direction`
  float direction = 90;     // degrees, 90 = up
  float gravity = 0;        // world units per second squared, downwards
  float size = 0.15f;
  std::vector<Color> colors{{1, 1, 1, 1}};
  std::string image;        // PNG under the asset folder drawn for each particle; empty: a soft dot
  float spin = 0;           // degrees per second; each particle turns one way or the other at random
  int sortingOrder = 100;
  bool playOnAwake = false;
  int maxParticles = 256;

  void Play();
  void Stop();                      // stops emitting; live particles fade out
  bool isEmitting() const { return emitting_; }
  bool isPlaying() const { return emitting_ || !particles_.empty(); }
  const std::vector<Particle>& particles() const { return particles_; }
  // Its particles' draw items, appended to `out`; `obj` owns it.
  void drawItems(const GameObject& obj, std::vector<DrawItem>& out) const;

  // Advanced by the runtime once per frame.
  void simulate(float dt, Random& rng);

 private:
  bool emitting_ = false;
  float emitTime_ = 0;
  float emitCarry_ = 0;
  bool pendingBurst_ = false;
  std::vector<Particle> particles_;
  void spawn(Random& rng);
};

}  // namespace lr
