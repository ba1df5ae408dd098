/*
 * Resolves scoped ids to object indices through a hash map and counts roots.
 */
#include "platform/content/ObjectTree.h"

int ObjectTree::Find(std::string_view scope, std::string_view id) const {
    if (id.empty()) return -1;
    // Scope "rider" and id "body" look up "rider/body"; an empty scope uses the id alone.
    std::string key = scope.empty() ? std::string(id) : std::string(scope) + "/" + std::string(id);
    auto it = ids_.find(key);
    return it == ids_.end() ? -1 : it->second;
}

bool ObjectTree::AddId(const std::string& id, int index) { return ids_.emplace(id, index).second; }

std::size_t ObjectTree::RootCount() const {
    std::size_t n = 0;
    for (const ObjectDecl& o : objects)
        if (o.parent < 0) ++n;
    return n;
}
