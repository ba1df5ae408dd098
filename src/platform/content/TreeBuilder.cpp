/*
 * Build turns a checked ObjectTree into live objects in passes: create every object with its
 * components, set the fields, apply the active flags, place the root, then close the activation
 * batch so that the objects wake. ReadFields is the field pass and can also run alone over a range
 * of objects. It hands FieldReader a TreeResolver, which finds ids through the tree and returns
 * the object at the same index. The tree's declarations and the object vector must therefore stay
 * in the same order.
 */
#include "platform/content/TreeBuilder.h"

#include "platform/Engine.h"
#include "platform/TypeRegistry.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/FieldReader.h"

#include <fmt/format.h>

namespace {

class TreeResolver : public ReferenceResolver {
public:
    TreeResolver(const ObjectTree& tree, const std::vector<SceneObject*>& objects, ContentLibrary& library)
        : tree_(tree), objects_(objects), library_(library) {}

    SceneObject* Object(std::string_view scope, std::string_view id, std::string& why) override {
        int i = tree_.Find(scope, id);
        // An id can be declared while its object is absent from the vector or null, and that
        // counts as not found.
        if (i < 0 || static_cast<std::size_t>(i) >= objects_.size() ||
            !objects_[static_cast<std::size_t>(i)]) {
            why = scope.empty() ? fmt::format("no object has the id \"{}\"", id)
                                : fmt::format("no object of this template copy has the id \"{}\"", id);
            return nullptr;
        }
        return objects_[static_cast<std::size_t>(i)];
    }
    DataAsset* Asset(std::string_view name) override { return library_.FindAsset(name); }
    const ObjectTemplate* Template(std::string_view name) override { return library_.FindTemplate(name); }

private:
    const ObjectTree& tree_;
    const std::vector<SceneObject*>& objects_;
    ContentLibrary& library_;
};

}  // namespace

void TreeBuilder::ReadFields(const ObjectTree& tree, const std::vector<SceneObject*>& objects,
                             ContentLibrary& library, std::size_t begin, std::size_t end,
                             bool skipTemplateCopies, ContentProblems& problems) {
    TreeResolver resolver(tree, objects, library);
    // The range is cut to the shorter of the tree and the object list, so an end past either is
    // harmless.
    for (std::size_t i = begin; i < end && i < tree.objects.size() && i < objects.size(); ++i) {
        const ObjectDecl& decl = tree.objects[i];
        if ((skipTemplateCopies && decl.fromTemplate) || !objects[i]) continue;
        const auto& components = objects[i]->components();
        // Declarations and live components are paired by position, so components must have been
        // added in declared order with none left out.
        for (std::size_t c = 0; c < decl.components.size() && c < components.size(); ++c) {
            Component& component = *components[c];
            // The declaration's scope goes along, so an id inside a template copy is looked up
            // within that copy.
            FieldReader::Context context{library.settings(),      resolver,  decl.file, decl.path,
                                         decl.components[c].type, decl.scope};
            FieldReader::Read(
                decl.components[c].fields, [&component](Fields& f) { component.Describe(f); }, context,
                problems);
        }
    }
}

std::vector<SceneObject*> TreeBuilder::Build(const ObjectTree& tree, Scene& scene, ContentLibrary& library,
                                             Transform* parent, const Placement* placement,
                                             ContentProblems& problems) {
    Engine& engine = scene.engine();
    std::vector<SceneObject*> objects;
    objects.reserve(tree.objects.size());
    engine.BeginActivationBatch();
    for (const ObjectDecl& decl : tree.objects) {
        // A parent index refers to an object already created, so parents must precede children in
        // the tree. With parents -1, 0 and 1, the first object goes under the caller's parent, the
        // second under objects[0] and the third under objects[1].
        Transform* under =
            decl.parent >= 0 ? &objects[static_cast<std::size_t>(decl.parent)]->transform() : parent;
        SceneObject* o = scene.CreateObject(decl.name, under);
        o->SetTag(decl.tag);
        o->SetLayer(decl.layer);
        o->transform().SetLocalPosition(decl.position);
        o->transform().SetLocalRotation(decl.rotation);
        o->transform().SetLocalScale(decl.scale);
        for (const ComponentDecl& c : decl.components) {
            const TypeRegistry::ComponentType* type = TypeRegistry::Instance().FindComponent(c.type);
            if (!type) continue;  // the parser has reported it
            Component* component = o->AddComponent(type->create(), type->hooks);
            component->SetEnabled(c.enabled);
        }
        objects.push_back(o);
    }
    // Runs after the creation loop so that a field of the first object can refer to the last.
    // Template copies are included, since these objects need their values set.
    ReadFields(tree, objects, library, 0, objects.size(), false, problems);
    for (std::size_t i = 0; i < objects.size(); ++i) objects[i]->SetActive(tree.objects[i].active);
    // Replaces the root's declared position and rotation but leaves its scale. Only objects[0] is
    // moved, and it happens before the batch ends so that Awake sees the final place.
    if (placement && !objects.empty())
        objects[0]->transform().SetPositionAndRotation(placement->position, placement->rotation);
    engine.EndActivationBatch();
    return objects;
}
