// Values shared by the two ad networks' layers and their house-ad server.
#pragma once

#include <cstdint>
#include <string>

namespace lr::ads {

enum class Network : uint8_t { Primary, Secondary };
const char* networkName(Network n);

// Why a load failed. `toString` is the text form the mediator writes to its error log.
struct AdError {
  int code = 0;
  std::string message;
  std::string toString() const;
};

// The error kinds the house-ad server can answer with, by the names its settings use:
// "internal", "invalid_request", "network", "no_fill", "not_initialized".
bool errorNamed(std::string_view name, AdError& out);

// Banner sizes in screen pixels of the design size (1024 x 640). Width 0: the full width.
struct AdSize {
  int width = 320, height = 50;
  static AdSize Banner() { return {320, 50}; }
  static AdSize SmartBanner() { return {0, 50}; }
  static AdSize MediumRectangle() { return {300, 250}; }
};

// Where a banner sits; the network's position values 0 to 6 in this order.
enum class AdPosition : uint8_t { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
inline constexpr const char* kAdPositionNames[] = {"top", "bottom", "top_left", "top_right", "bottom_left", "bottom_right", "center"};

// An ad request. The house server needs nothing in it; it exists so that every load has one.
struct AdRequest {};

}  // namespace lr::ads
