#pragma once
// An object template: a stored object tree (one root) that is copied into a scene at run time
// (projectiles, weapon props). Read from content/templates/<name>.json; copies are made with
// SceneManager::Instantiate. Templates live as long as the content library and never change.
#include "platform/content/ObjectTree.h"

#include <string>

class ObjectTemplate {
public:
    ObjectTemplate(std::string name, ObjectTree tree) : name_(std::move(name)), tree_(std::move(tree)) {}

    const std::string& name() const { return name_; }
    const ObjectTree& tree() const { return tree_; }

private:
    std::string name_;
    ObjectTree tree_;
};
