#include "platform/content/TreeCheck.h"

#include "platform/TypeRegistry.h"
#include "platform/content/TreeBuilder.h"

#include <algorithm>

TreeCheck::TreeCheck(const ObjectTree& tree, ContentLibrary& library, Engine& engine)
    : tree_(tree), library_(library), scratch_(std::make_unique<Scene>(engine, "", -1)) {
    owned_.reserve(tree.objects.size());
    objects_.reserve(tree.objects.size());
}

TreeCheck::~TreeCheck() {
    // Components first, while their stand-in objects are whole.
    for (auto& o : owned_) o.reset();
}

bool TreeCheck::Step(std::size_t budget) {
    const std::size_t n = tree_.objects.size();
    while (budget > 0 && stage_ != kDone) {
        // With three objects and a budget of 4, one call makes all three and reads the fields of
        // the first.
        if (next_ >= n) {
            stage_ = stage_ == kMake ? kRead : kDone;
            next_ = 0;
            continue;
        }
        std::size_t end = std::min(n, next_ + budget);
        if (stage_ == kMake) {
            for (std::size_t i = next_; i < end; ++i) {
                const ObjectDecl& decl = tree_.objects[i];
                auto o = std::make_unique<SceneObject>(*scratch_, decl.name);
                o->SetActive(false);  // before any component: nothing ever wakes
                for (const ComponentDecl& c : decl.components)
                    if (const TypeRegistry::ComponentType* type =
                            TypeRegistry::Instance().FindComponent(c.type))
                        o->AddComponent(type->create(), type->hooks);
                // One entry per declaration, even when a component type was not found, so indices
                // match tree_.objects.
                objects_.push_back(o.get());
                owned_.push_back(std::move(o));
            }
        } else {
            TreeBuilder::ReadFields(tree_, objects_, library_, next_, end, true, problems_);
        }
        finished_ += end - next_;
        budget -= end - next_;
        next_ = end;
    }
    if (stage_ == kDone) {
        for (auto& o : owned_) o.reset();
        owned_.clear();
        objects_.clear();
    }
    return stage_ == kDone;
}

bool TreeCheck::Run(const ObjectTree& tree, ContentLibrary& library, Engine& engine,
                    ContentProblems& problems) {
    TreeCheck check(tree, library, engine);
    // The largest size_t covers both passes; next_ starts each at 0, so next_ + budget does not
    // wrap.
    check.Step(static_cast<std::size_t>(-1));
    problems.Append(check.problems());
    return check.problems().Empty();
}
