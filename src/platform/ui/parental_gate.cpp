/*
 * Asks a sum on a drawn number pad and hands an address over once the sum is right. ask keeps the
 * address and picks the numbers; pointer turns a press and release over one key into press, which
 * edits the typed digits or goes on to answer or close. Every way out runs through close, which
 * clears open_ and tells the shown_ callback. beginFrame counts the lock down also while the gate
 * is shut, whereas pointer and draw do nothing until it opens.
 */
#include "platform/ui/parental_gate.h"

#include <algorithm>

namespace lr {

namespace {

constexpr float kW = Camera::kDesignWidth, kH = Camera::kDesignHeight;

// The pad as on a telephone: 1 2 3 / 4 5 6 / 7 8 9 / delete 0 OK, keys of 1.2 world units,
// on the right; the close key at the top left, the sum and the answer between.
constexpr float kKey = 120, kColumn0 = 600, kPitch = 134, kRow0 = 62;

// Draw items keep pointers to these strings, so the strings have to outlive the items; a temporary
// made inside draw would leave them dangling.
const std::string kBackdrop = "art/gate/backdrop.png";
const std::string kKeyImage = "art/gate/key.png";
const std::string kOkImage = "art/gate/key_ok.png";
const std::string kDeleteImage = "art/gate/key_delete.png";
const std::string kCloseImage = "art/gate/close.png";
const std::string kAnswerImage = "art/gate/answer.png";
const std::string kTitle = "For grown-ups";
const std::string kHint = "Answer it to leave the game";
const std::string kOkLabel = "OK";
const std::array<std::string, 10> kDigits = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};

const Color kInk{0.16f, 0.2f, 0.26f, 1};
const Color kPaper{0.95f, 0.96f, 0.98f, 1};

}  // namespace

const std::array<std::string_view, ParentalGate::kKeyCount>& ParentalGate::keyNames() {
  static constexpr std::array<std::string_view, kKeyCount> kNames = {
      "gate_key_0", "gate_key_1", "gate_key_2", "gate_key_3", "gate_key_4",  "gate_key_5",  "gate_key_6",
      "gate_key_7", "gate_key_8", "gate_key_9", "gate_delete", "gate_ok", "gate_close"};
  return kNames;
}

ParentalGate::Rect ParentalGate::keyRect(int key) {
  if (key == kClose) return {24, 496, kKey, kKey};
  int column = 0, row = 0;  // row 0 at the bottom
  if (key == kDelete || key == kOk || key == 0) {
    column = key == kDelete ? 0 : key == 0 ? 1 : 2;
  } else {
    // Digits fill rows 3 to 1 from the top: key 6 gives column 5 % 3 = 2 and row 3 - 5 / 3 = 2, so
    // its corner is at x = 868, y = 330.
    column = (key - 1) % 3;
    row = 3 - (key - 1) / 3;
  }
  return {kColumn0 + kPitch * static_cast<float>(column), kRow0 + kPitch * static_cast<float>(row), kKey, kKey};
}

std::optional<int> ParentalGate::keyNamed(std::string_view name) {
  const auto& names = keyNames();
  for (int k = 0; k < kKeyCount; ++k)
    if (names[static_cast<size_t>(k)] == name) return k;
  return std::nullopt;
}

ParentalGate::ParentalGate(Trace& trace, uint64_t seed, std::function<void(std::string_view)> open,
                           std::function<void(bool)> shown)
    : trace_(trace), random_(seed), openAddress_(std::move(open)), shown_(std::move(shown)) {
  question_.reserve(16);
  typed_.reserve(kMaxDigits);
}

void ParentalGate::ask(std::string_view url) {
  if (open_) return;
  if (locked()) {
    trace_.event("gate").str("op", "closed").str("url", url).str("by", "lock").num("wait", lockLeft_);
    return;
  }
  // A number from 11 to 39 and one from 3 to 9: 34 sums, none more often than 1 in 29, and
  // never the sum asked before, so taps seen once do not answer the next one.
  const int previous = a_ + b_;
  // The old numbers still add up to `previous` here, so the first draw takes place even for the
  // first question, where both are 0. The cap of 16 tries bounds the loop.
  for (int tries = 0; tries < 16 && a_ + b_ == previous; ++tries) {
    a_ = random_.Range(11, 40);
    b_ = random_.Range(3, 10);
  }
  question_ = std::to_string(a_) + " + " + std::to_string(b_) + " =";
  typed_.clear();
  url_ = url;
  open_ = true;
  // A press left over from an earlier opening is forgotten, so a release with no press on this pad
  // types nothing.
  pressedKey_ = -1;
  down_ = false;
  trace_.event("gate").str("op", "open").str("url", url_).integer("a", a_).integer("b", b_);
  shown_(true);
}

// An empty `by` means the caller has already traced the outcome. url_ stays set, since answer
// still needs it after closing.
void ParentalGate::close(std::string_view by) {
  open_ = false;
  if (!by.empty()) trace_.event("gate").str("op", "closed").str("url", url_).str("by", by);
  shown_(false);
}

void ParentalGate::back() {
  if (open_) close("back");
}

void ParentalGate::answer() {
  if (typed_.empty()) return;  // nothing typed yet: OK waits
  int typed = 0;
  // press admits three digits at most, so the value stays within 999; 4 then 2 gives 4 * 10 + 2 =
  // 42.
  for (const char c : typed_) typed = typed * 10 + (c - '0');
  if (typed == a_ + b_) {
    wrongInARow_ = 0;
    trace_.event("gate").str("op", "passed").str("url", url_);
    close({});
    openAddress_(url_);
    return;
  }
  ++wrongInARow_;
  // The count survives a close by key or back; a right answer or the lock resets it. The trace is
  // written before that reset, so the locking failure shows tries as 3.
  const bool lock = wrongInARow_ >= kWrongBeforeLock;
  trace_.event("gate").str("op", "failed").str("url", url_).integer("answer", typed)
      .integer("tries", wrongInARow_).boolean("locked", lock);
  if (lock) {
    lockLeft_ = kLockSeconds;
    wrongInARow_ = 0;
  }
  close({});
}

void ParentalGate::press(int key) {
  if (key == kClose) {
    close("close");
  } else if (key == kOk) {
    answer();
  } else if (key == kDelete) {
    if (!typed_.empty()) typed_.pop_back();
  } else if (typed_.size() < static_cast<size_t>(kMaxDigits)) {
    typed_ += static_cast<char>('0' + key);
  }
}

// Pad keys are 120 wide at a pitch of 134, so a point in the 14-pixel gap between two of them
// gives -1.
int ParentalGate::keyAt(Vec2 screen) const {
  for (int k = 0; k < kKeyCount; ++k)
    if (keyRect(k).contains(screen)) return k;
  return -1;
}

void ParentalGate::beginFrame(float dt) {
  if (lockLeft_ > 0) lockLeft_ = std::max(0.0, lockLeft_ - static_cast<double>(dt));
}

// A key works as a button: pressed and let go over the same key.
void ParentalGate::pointer(Vec2 screen, bool down, bool pressed, bool released) {
  if (!open_) return;
  down_ = down;
  if (pressed) pressedKey_ = keyAt(screen);
  if (!released) return;
  // Cleared before the key acts, so one press acts once at most; letting go over another key does
  // nothing.
  const int key = pressedKey_;
  pressedKey_ = -1;
  if (key >= 0 && keyAt(screen) == key) press(key);
}

void ParentalGate::draw(std::vector<DrawItem>& items, const Camera& camera) {
  if (!open_) return;
  auto picture = [&](Rect r, const std::string& image, Color fallback, float shade) {
    DrawItem it;
    it.kind = DrawKind::Image;
    camera.placeOnScreen(it, {r.x, r.y}, {r.w, r.h});
    it.image = &image;
    it.shapeColor = fallback;
    it.shape = 1;
    it.tint = {shade, shade, shade, 1};
    items.push_back(it);
  };
  // Text: `height` in screen pixels, centred on (x, y).
  auto text = [&](const std::string& s, float x, float y, float height, Color color) {
    DrawItem it;
    it.kind = DrawKind::Text;
    camera.placeOnScreen(it, {x, y}, {height, height});
    it.text = &s;
    it.shapeColor = color;
    items.push_back(it);
  };
  picture({0, 0, kW, kH}, kBackdrop, {0.2f, 0.25f, 0.32f, 1}, 1);
  text(kTitle, 370, 556, 44, kPaper);
  text(question_, 300, 395, 100, kPaper);
  picture({180, 200, 240, 120}, kAnswerImage, kPaper, 1);
  if (!typed_.empty()) text(typed_, 300, 260, 88, kInk);
  text(kHint, 300, 120, 32, {0.8f, 0.84f, 0.9f, 1});
  for (int k = 0; k < kKeyCount; ++k) {
    const Rect r = keyRect(k);
    // The test uses the pressed key, not the pointer's place, so a key stays dark while the finger
    // slides off it.
    const float shade = down_ && k == pressedKey_ ? 0.82f : 1.0f;
    const Vec2 c = r.centre();
    if (k == kClose) {
      picture(r, kCloseImage, {0.36f, 0.41f, 0.47f, 1}, shade);
    } else if (k == kDelete) {
      picture(r, kDeleteImage, kPaper, shade);
    } else if (k == kOk) {
      picture(r, kOkImage, {0.31f, 0.62f, 0.48f, 1}, shade);
      text(kOkLabel, c.x, c.y, 56, {1, 1, 1, 1});
    } else {
      picture(r, kKeyImage, kPaper, shade);
      text(kDigits[static_cast<size_t>(k)], c.x, c.y, 64, kInk);
    }
  }
}

}  // namespace lr
