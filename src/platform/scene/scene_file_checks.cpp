// Scene files: validation across the whole file once it is read: every tap button and UI
// button calls a method some component of its target has, and every component field loads;
// and the loader's check of a file that creates nothing.
#include "platform/scene/scene_parse.h"

namespace lr {

// Tap buttons and UI buttons call a method by name: some component of the target must
// have it, taking a text exactly when the button passes an argument.
void SceneLoader::Parser::checkWiring() const {
  for (size_t i = 0; i < objects.size(); ++i) {
    const ObjectDesc& d = objects[i];
    const Where where = Where::object(objects, i);
    if (d.tapButton)
      checkCall(where + " tapButton", i, d.tapTarget, d.tapButton->method, d.tapButton->hasArgument);
    if (d.button) checkCall(where + " button", i, d.buttonTarget, d.button->method, d.button->hasArgument);
  }
}

void SceneLoader::Parser::checkCall(const Where& where, size_t self, const std::optional<std::string>& target,
                                  const std::string& method, bool withArgument) const {
  size_t t = self;
  if (target) {
    auto it = firstByName.find(*target);
    if (it == firstByName.end()) failAt(file, where.str() + " field \"target\"", "no object named " + inQuotes(*target));
    t = it->second;
  }
  const MethodInfo* other = nullptr;
  const ClassInfo* otherClass = nullptr;
  for (const ComponentDesc& c : objects[t].components)
    if (const MethodInfo* m = c.info->method(method)) {
      if (withArgument ? static_cast<bool>(m->call1) : static_cast<bool>(m->call)) return;
      other = m;
      otherClass = c.info;
    }
  const std::string fieldWhere = where.str() + " field \"method\"";
  if (other)
    failAt(file, fieldWhere,
           "method " + inQuotes(method) + " of class " + inQuotes(otherClass->name) +
               (withArgument ? " takes no argument" : " needs an argument"));
  failAt(file, fieldWhere,
         "no component of " + Where::object(objects, t).str() + " has a method " + inQuotes(method));
}

// Loads every field into a scratch instance, which checks types and object names.
void SceneLoader::Parser::checkComponents() const {
  NameResolver names;
  for (size_t i = 0; i < objects.size(); ++i) names.add(objects[i].name, ObjectId{static_cast<uint32_t>(i + 1), 1});
  for (const ObjectDesc& d : objects)
    for (const ComponentDesc& c : d.components) {
      const std::unique_ptr<Behaviour> scratch = c.info->create();
      loadFields(*scratch, c, names);
    }
}

std::optional<SceneError> SceneLoader::validate(const std::string& path, const ClassRegistry& classes) {
  try {
    Parser(path, classes).run();
  } catch (const SceneError& e) {
    return e;
  }
  return std::nullopt;
}

}  // namespace lr
