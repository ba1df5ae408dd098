#pragma once
// Checks the fields of every component of an ObjectTree against each type's field declaration,
// without touching any loaded scene: the components are made on stand-in objects that are never
// active (so no hook runs) and are thrown away afterwards. References are resolved among the
// stand-ins, so a reference to a component of the wrong type is caught as it would be on loading.
//
// The work can be spread over frames (asynchronous loads): Step does a bounded part of it.
#include "platform/Scene.h"
#include "platform/content/ContentProblems.h"
#include "platform/content/ObjectTree.h"

#include <cstddef>
#include <memory>
#include <vector>

class ContentLibrary;
class Engine;

class TreeCheck {
public:
    TreeCheck(const ObjectTree& tree, ContentLibrary& library, Engine& engine);
    ~TreeCheck();
    TreeCheck(const TreeCheck&) = delete;
    TreeCheck& operator=(const TreeCheck&) = delete;

    // Handles up to `objects` more objects; true once everything is checked.
    bool Step(std::size_t objects);
    bool Done() const { return stage_ == kDone; }
    // Units of work in all (two per object) and done so far, for progress.
    std::size_t Total() const { return tree_.objects.size() * 2; }
    std::size_t Finished() const { return finished_; }
    const ContentProblems& problems() const { return problems_; }

    // The whole check at once.
    static bool Run(const ObjectTree& tree, ContentLibrary& library, Engine& engine,
                    ContentProblems& problems);

private:
    enum Stage { kMake, kRead, kDone };

    const ObjectTree& tree_;
    ContentLibrary& library_;
    std::unique_ptr<Scene> scratch_;
    std::vector<std::unique_ptr<SceneObject>> owned_;
    std::vector<SceneObject*> objects_;
    ContentProblems problems_;
    Stage stage_ = kMake;
    std::size_t next_ = 0, finished_ = 0;
};
