/*
 * Emits, moves, fades and draws the particles of one system. Play only arms the emission; simulate
 * spawns the burst and the steady stream, then ages and moves the particles, drops the expired
 * ones and sets the fade. drawItems turns the survivors into quads and changes nothing. Particles
 * outlive the emission, so simulate must go on being called after Stop until the list is empty.
 */
#include "platform/media/particles.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/runtime.h"

namespace lr {

void ParticleSystem::Play() {
  emitting_ = true;
  emitTime_ = 0;
  emitCarry_ = 0;
  pendingBurst_ = true;
  if (particles_.capacity() < static_cast<size_t>(maxParticles)) particles_.reserve(static_cast<size_t>(maxParticles));
  if (owner && owner->hasRuntime())
    owner->runtime().trace().event("particles").str("object", owner->name()).str("op", "play");
}

void ParticleSystem::Stop() {
  // An emission that ran out its duration has already cleared the flag, so a later Stop adds no
  // trace event.
  if (!emitting_) return;
  emitting_ = false;
  if (owner && owner->hasRuntime())
    owner->runtime().trace().event("particles").str("object", owner->name()).str("op", "stop");
}

void ParticleSystem::spawn(Random& rng) {
  // At the cap new particles are dropped, not queued; simulate still takes them off its carry.
  if (static_cast<int>(particles_.size()) >= maxParticles) return;
  Particle p;
  p.position = owner ? owner->position() : Vec3{};
  const float angle = (direction + rng.Range(-spread / 2, spread / 2)) * kDegToRad;
  const float v = speed * rng.Range(0.5f, 1.0f);
  p.velocity = {std::cos(angle) * v, std::sin(angle) * v, 0};
  p.lifetime = lifetime * rng.Range(0.7f, 1.0f);
  p.size = size * rng.Range(0.6f, 1.2f);
  p.spin = rng.Range(-1.0f, 1.0f) < 0 ? -spin : spin;
  // Spinning particles start at any angle, so a burst of stars does not stand in step.
  if (spin != 0) p.rotation = rng.Range(0.0f, 360.0f);
  p.color = colors.empty() ? Color{} : colors[static_cast<size_t>(rng.Range(0, static_cast<int>(colors.size())))];
  particles_.push_back(p);
}

void ParticleSystem::simulate(float dt, Random& rng) {
  if (emitting_) {
    if (pendingBurst_) {
      pendingBurst_ = false;
      for (int i = 0; i < burst; ++i) spawn(rng);
    }
    emitCarry_ += rate * dt;
    // The fraction left over is kept for the next frame: at rate 20 and dt 0.125 the carry is 2.5,
    // so two particles spawn and 0.5 stays.
    while (emitCarry_ >= 1) {
      emitCarry_ -= 1;
      spawn(rng);
    }
    emitTime_ += dt;
    if (!loop && emitTime_ >= duration) {
      emitting_ = false;
    } else if (loop && emitTime_ >= duration) {
      emitTime_ = 0;
      pendingBurst_ = burst > 0;
    }
  }
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity.y -= gravity * dt;
    p.position = p.position + p.velocity * dt;
    p.rotation += p.spin * dt;
  }
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
                   particles_.end());
  // Runs after the expired particles are erased, so age is below lifetime here and the division
  // never meets a zero lifetime.
  for (Particle& p : particles_) p.color.a = std::clamp(1.0f - p.age / p.lifetime, 0.0f, 1.0f);
}

void ParticleSystem::drawItems(const GameObject& obj, std::vector<DrawItem>& out) const {
  for (const Particle& p : particles_) {
    DrawItem it;
    it.kind = DrawKind::Particle;
    const float h = p.size / 2;
    it.origin = {p.position.x - h, p.position.y - h};
    it.axisX = {p.size, 0};
    it.axisY = {0, p.size};
    if (p.rotation != 0) {
      // Turned about the particle's centre.
      const float c = std::cos(p.rotation * kDegToRad), s = std::sin(p.rotation * kDegToRad);
      it.axisX = {p.size * c, p.size * s};
      it.axisY = {-p.size * s, p.size * c};
      // The origin is the quad's corner, placed so that half of each axis added to it gives the
      // particle's position. At 90 degrees c is 0 and s is 1, so the corner lies at x + h, y - h.
      it.origin = {p.position.x - h * (c - s), p.position.y - h * (s + c)};
    }
    if (!image.empty()) it.image = &image;
    it.tint = p.color;
    it.shapeColor = {1, 1, 1, 1};
    it.shape = 2;
    it.sortingOrder = sortingOrder;
    it.z = p.position.z;
    it.order = obj.order();
    out.push_back(it);
  }
}

}  // namespace lr
