// The secondary ad network's layer: consent metadata, initialisation with a game identifier,
// placements loaded and shown with listeners. Every operation writes an "adsdk" trace event
// (network "secondary"); listener notifications come from the house-ad server at the start of
// a later frame, on the main thread, and never reach a listener that has been destroyed.
// A placement whose identifier contains "Rewarded" is a rewarded one.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace lr::ads {

// A metadata record: a category with boolean entries.
class MetaData {
 public:
  explicit MetaData(std::string category) : category_(std::move(category)) {}
  void Set(std::string key, bool value) { entries_.emplace_back(std::move(key), value); }
  const std::string& category() const { return category_; }
  const std::vector<std::pair<std::string, bool>>& entries() const { return entries_; }

 private:
  std::string category_;
  std::vector<std::pair<std::string, bool>> entries_;
};

enum class InitializationError { Unknown, InternalError, InvalidArgument };
enum class LoadError { Unknown, InitializeFailed, InternalError, InvalidArgument, NoFill, Timeout };
enum class ShowError { NotInitialized, NotReady, InternalError, AlreadyShowing };
enum class ShowCompletionState { Skipped, Completed };

// Base of the listeners: notifications check it is still alive before they reach it.
class ListenerBase {
 public:
  virtual ~ListenerBase() { *alive_ = false; }
  std::shared_ptr<const bool> alive() const { return alive_; }

 private:
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class InitializationListener : public ListenerBase {
 public:
  virtual void OnInitializationComplete() = 0;
  virtual void OnInitializationFailed(InitializationError error, const std::string& message) = 0;
};

class LoadListener : public ListenerBase {
 public:
  virtual void OnAdLoaded(const std::string& placement) = 0;
  virtual void OnFailedToLoad(const std::string& placement, LoadError error, const std::string& message) = 0;
};

class ShowListener : public ListenerBase {
 public:
  virtual void OnShowFailure(const std::string& placement, ShowError error, const std::string& message) = 0;
  virtual void OnShowStart(const std::string& placement) = 0;
  virtual void OnShowClick(const std::string& placement) = 0;
  virtual void OnShowComplete(const std::string& placement, ShowCompletionState state) = 0;
};

class SecondaryAds {
 public:
  SecondaryAds() = delete;
  static void SetMetaData(const MetaData& meta);
  static void Initialize(const std::string& gameId, bool testMode, InitializationListener* listener);
  static bool IsInitialized();
  static void Load(const std::string& placement, LoadListener* listener);
  static void Show(const std::string& placement, ShowListener* listener);
};

}  // namespace lr::ads
