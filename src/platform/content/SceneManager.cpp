/*
 * Load requests are resolved to a name and build index at once, but LoadScene and LoadSceneAsync
 * only queue them; FrameEnd does the work. A direct load goes through Load, which checks the whole
 * scene into a local tree before calling Activate. A background load moves through Advance over
 * several frames, keeping its tree and check in the AsyncOperation until it may activate. Both
 * paths end in Activate, which unloads the old scenes and has TreeBuilder create the new one.
 * SetContent must come first, as loading and Instantiate are refused without a library.
 */
#include "platform/content/SceneManager.h"

#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/ObjectTemplate.h"
#include "platform/content/TreeBuilder.h"
#include "platform/physics/Layers.h"

#include <fmt/format.h>

namespace {

void LogProblems(const std::string& scene, const ContentProblems& problems) {
    for (const ContentProblem& p : problems.All())
        Log::Error(fmt::format("SceneManager: scene \"{}\" not loaded: {}", scene, p.ToString()));
}

}  // namespace

SceneManager::~SceneManager() {
    // A handle may outlive the engine; it must not keep stand-in objects of a dead engine.
    for (auto& op : async_) {
        // The check was made from the tree, so it goes first.
        op->check_.reset();
        op->tree_.reset();
        // A load still under way ends as failed, so a caller polling its handle does not wait
        // forever.
        if (!op->done_) op->failed_ = op->done_ = true;
    }
    if (appliedLayers_) Layers::Reset();
}

// Null puts the default layers back, but only if a library's layers were in force; appliedLayers_
// remembers that for the destructor too.
void SceneManager::SetContent(ContentLibrary* library) {
    library_ = library;
    if (library_) library_->settings().ApplyLayers();
    else if (appliedLayers_) Layers::Reset();
    appliedLayers_ = library_ != nullptr;
}

SceneManager* SceneManager::Current() {
    Engine* e = Engine::Current();
    return e ? &e->Module<SceneManager>() : nullptr;
}

bool SceneManager::HaveContent(const char* what) const {
    if (library_) return true;
    Log::Error(fmt::format(
        "SceneManager: {} needs the content library; the program hands it over with SetContent.", what));
    return false;
}

int SceneManager::sceneCountInBuildSettings() const {
    return library_ ? library_->settings().SceneCount() : 0;
}

int SceneManager::ActiveSceneBuildIndex() const {
    const Scene& s = engine_.ActiveScene();
    return &s == &engine_.PersistentScene() ? -1 : s.buildIndex();
}

const std::string& SceneManager::ActiveSceneName() const { return engine_.ActiveScene().name(); }

bool SceneManager::Resolve(int buildIndex, Target& out) const {
    if (!HaveContent("Loading a scene")) return false;
    const auto& scenes = library_->settings().scenes();
    // With three scenes listed, 0 to 2 pass while -1 and 3 are refused; with none listed every
    // index is refused.
    if (buildIndex < 0 || buildIndex >= static_cast<int>(scenes.size())) {
        Log::Error(
            fmt::format("SceneManager: no scene at build index {}; build.json lists {} scene(s), 0 to {}.",
                        buildIndex, scenes.size(), static_cast<int>(scenes.size()) - 1));
        return false;
    }
    out = {scenes[static_cast<std::size_t>(buildIndex)], buildIndex};
    return true;
}

bool SceneManager::Resolve(std::string_view name, Target& out) const {
    if (!HaveContent("Loading a scene")) return false;
    int index = library_->settings().SceneIndex(name);
    // A name outside the build order still passes when its file exists, and then carries index -1
    // into the Target.
    if (index < 0 && !library_->HasSceneFile(name)) {
        Log::Error(fmt::format(
            "SceneManager: no scene \"{}\": it is not in build.json and there is no scenes/{}.json.", name,
            name));
        return false;
    }
    out = {std::string(name), index};
    return true;
}

bool SceneManager::LoadScene(int buildIndex) {
    Target t;
    if (!Resolve(buildIndex, t)) return false;
    // A request that fails to resolve returns before this line, so an earlier pending one stays in
    // place.
    pending_ = std::make_unique<Target>(std::move(t));
    return true;
}

bool SceneManager::LoadScene(std::string_view name) {
    Target t;
    if (!Resolve(name, t)) return false;
    pending_ = std::make_unique<Target>(std::move(t));
    return true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    Target t;
    if (!Resolve(buildIndex, t)) return nullptr;
    auto op = std::shared_ptr<AsyncOperation>(new AsyncOperation(t.name, t.buildIndex));
    // The list shares ownership with the caller, so dropping the returned handle does not cancel
    // the load.
    async_.push_back(op);
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    Target t;
    if (!Resolve(name, t)) return nullptr;
    auto op = std::shared_ptr<AsyncOperation>(new AsyncOperation(t.name, t.buildIndex));
    async_.push_back(op);
    return op;
}

bool SceneManager::LoadSceneNow(int buildIndex, ContentProblems* problems) {
    Target t;
    return Resolve(buildIndex, t) && Load(t, problems);
}

bool SceneManager::LoadSceneNow(std::string_view name, ContentProblems* problems) {
    Target t;
    return Resolve(name, t) && Load(t, problems);
}

bool SceneManager::Load(const Target& target, ContentProblems* problems) {
    ObjectTree tree;
    ContentProblems found;
    // The tree is local and Activate has not run yet, so a failure here leaves the loaded scenes
    // untouched.
    if (!library_->CheckScene(target.name, tree, found)) {
        LogProblems(target.name, found);
        if (problems) problems->Append(found);
        return false;
    }
    Activate(target, tree);
    return true;
}

void SceneManager::Activate(const Target& target, const ObjectTree& tree) {
    std::vector<Scene*> old;
    // The scenes to unload are collected first, so that unloading does not disturb the list being
    // walked.
    for (const auto& s : engine_.scenes())
        if (s.get() != &engine_.PersistentScene()) old.push_back(s.get());
    for (Scene* s : old) engine_.UnloadScene(*s);
    // A new scene is a new run to record, from before its objects wake.
    if (Input* input = engine_.FindModule<Input>())
        input->StartRecording(target.name, library_->ContentVersion(target.name));
    Scene& scene = engine_.CreateScene(target.name, target.buildIndex);
    // Objects wake inside Build, so the scene is made active before it; an Awake that asks for the
    // active scene gets this one.
    engine_.SetActiveScene(scene);
    ContentProblems unexpected;
    // The old scenes are already gone, so problems found here are only logged and the new scene
    // stays.
    TreeBuilder::Build(tree, scene, *library_, nullptr, nullptr, unexpected);
    LogProblems(target.name, unexpected);
}

// Moves one background load on by one step: the first call reads the file and creates the check,
// later calls run a slice of it. It must not be called again once the load is done or has reached
// kReadyProgress, which FrameEnd ensures.
void SceneManager::Advance(AsyncOperation& op) {
    ContentProblems problems;
    if (!op.read_) {
        op.read_ = true;
        op.tree_ = std::make_unique<ObjectTree>();
        if (!library_->ReadSceneTree(op.scene_, *op.tree_, problems)) {
            LogProblems(op.scene_, problems);
            op.failed_ = op.done_ = true;
            op.tree_.reset();
            return;
        }
        op.check_ = std::make_unique<TreeCheck>(*op.tree_, *library_, engine_);
    } else if (op.check_ && !op.check_->Done()) {
        op.check_->Step(kAsyncSliceObjects);
    }
    if (op.check_->Done()) {
        // Problems are looked at only once the check is complete, so the log gets all of them
        // together.
        if (!op.check_->problems().Empty()) {
            LogProblems(op.scene_, op.check_->problems());
            op.failed_ = op.done_ = true;
            op.check_.reset();
            op.tree_.reset();
            return;
        }
        op.progress_ = AsyncOperation::kReadyProgress;
        return;
    }
    // Reading the file counts as one unit; the check as the rest. Short of ready, always below 0.9.
    const float total = static_cast<float>(op.check_->Total() + 2);
    // With Total() at 8 and Finished() at 4 this is 5/10 of 0.9, or 0.45. The 2 in the total keeps
    // the fraction below one even when Finished() equals Total(), so FrameEnd cannot take the load
    // for ready too early.
    op.progress_ = AsyncOperation::kReadyProgress * static_cast<float>(op.check_->Finished() + 1) / total;
}

void SceneManager::FrameEnd() {
    if (pending_) {
        // The request is moved out before loading, so a LoadScene call made by a waking object is
        // kept as a new request for the next FrameEnd.
        std::unique_ptr<Target> target = std::move(pending_);
        Load(*target, nullptr);
    }
    // Loads finished or failed leave the list; one activation per frame at most.
    bool activated = false;
    // Walked by index because objects waking in Activate may start further background loads, which
    // append to async_ and could invalidate iterators.
    for (std::size_t i = 0; i < async_.size();) {
        // This copy keeps the operation alive after it is erased from the list, even if the caller
        // has dropped its handle.
        std::shared_ptr<AsyncOperation> op = async_[i];
        if (!op->done_ && op->progress_ < AsyncOperation::kReadyProgress) Advance(*op);
        // Tested again after Advance, so a load that becomes ready can activate in the same frame.
        // A held load, or a second ready one, stays in the list at kReadyProgress and is tried
        // again next frame.
        if (!op->done_ && op->progress_ >= AsyncOperation::kReadyProgress && op->allowSceneActivation &&
            !activated) {
            activated = true;
            op->check_.reset();
            Activate({op->scene_, op->buildIndex_}, *op->tree_);
            op->tree_.reset();
            op->progress_ = 1;
            op->done_ = true;
        }
        // Erasing shifts the next operation into slot i, so the index moves on only when nothing
        // was removed.
        if (op->done_) async_.erase(async_.begin() + static_cast<std::ptrdiff_t>(i));
        else ++i;
    }
}

SceneObject* SceneManager::Instantiate(const ObjectTemplate* tpl, Vec3 position, float rotation,
                                       Transform* parent) {
    if (!tpl) {
        Log::Error("SceneManager: Instantiate was given no template; assign the template in the content.");
        return nullptr;
    }
    if (!HaveContent("Instantiate")) return nullptr;
    // A parent decides the scene, so a copy placed under a kept object joins that object's scene
    // and not the active one.
    Scene& scene = parent ? parent->gameObject().scene() : engine_.ActiveScene();
    TreeBuilder::Placement place{position, rotation};
    ContentProblems unexpected;
    auto objects = TreeBuilder::Build(tpl->tree(), scene, *library_, parent, &place, unexpected);
    LogProblems(tpl->name(), unexpected);
    // Parents come before their children in the tree, so the first object is the root. Build has
    // closed its activation batch by now.
    return objects.empty() ? nullptr : objects.front();
}

SceneObject* SceneManager::Instantiate(const ObjectTemplate* tpl, Transform* parent) {
    if (!tpl) {
        Log::Error("SceneManager: Instantiate was given no template; assign the template in the content.");
        return nullptr;
    }
    if (!HaveContent("Instantiate")) return nullptr;
    Scene& scene = parent ? parent->gameObject().scene() : engine_.ActiveScene();
    ContentProblems unexpected;
    // Without a placement the root keeps the local transform declared in the template.
    auto objects = TreeBuilder::Build(tpl->tree(), scene, *library_, parent, nullptr, unexpected);
    LogProblems(tpl->name(), unexpected);
    return objects.empty() ? nullptr : objects.front();
}
