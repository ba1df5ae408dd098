#pragma once
// Makes the objects of an ObjectTree in a scene and sets their fields. Everything is created inside
// one activation batch: every object exists and every field (references included) is set before the
// first Awake, and the objects then wake in creation order.
#include "platform/Math.h"
#include "platform/content/ContentProblems.h"
#include "platform/content/ObjectTree.h"

#include <vector>

class ContentLibrary;
class Scene;
class SceneObject;
class Transform;

class TreeBuilder {
public:
    struct Placement {
        Vec3 position;   // world
        float rotation;  // world, degrees
    };

    // Creates the tree's objects in `scene`, its roots under `parent` when given; with a placement
    // the (single) root is moved there before anything wakes. Returns the objects in tree order.
    // The tree is expected to be checked already; a problem found anyway is added to `problems` and
    // leaves that field at its default.
    static std::vector<SceneObject*> Build(const ObjectTree& tree, Scene& scene, ContentLibrary& library,
                                           Transform* parent, const Placement* placement,
                                           ContentProblems& problems);

    // Sets the fields of every component of `objects` (made from `tree`, in order). Objects copied
    // from a template are skipped when `skipTemplateCopies` (their template was checked already).
    static void ReadFields(const ObjectTree& tree, const std::vector<SceneObject*>& objects,
                           ContentLibrary& library, std::size_t begin, std::size_t end,
                           bool skipTemplateCopies, ContentProblems& problems);
};
