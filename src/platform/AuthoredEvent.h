#pragma once
// An event without arguments whose listeners are set with the content: a list of calls to named
// public operations of scene objects (SetActive, or an operation a component publishes in its
// Describe), each with at most one argument. The loader binds the calls; Invoke runs them in order.
#include "platform/Fields.h"

#include <memory>
#include <string>
#include <vector>

class AuthoredEvent {
public:
    struct Call {
        SceneObject* target = nullptr;
        std::string component;  // component type; empty for the object's own operations
        std::string operation;
        OperationArg argument;
        ::Operation bound;      // resolved by the loader
        // The lifetime of what `bound` calls into; a call whose receiver was destroyed is skipped.
        std::weak_ptr<const void> receiver;
        bool guarded = false;   // false for code-built listeners, which have no receiver
    };

    void Invoke() const {
        for (const Call& c : calls) {
            if (!c.bound || (c.guarded && c.receiver.expired())) continue;
            c.bound(c.argument);
        }
    }
    bool Empty() const { return calls.empty(); }
    // For code-built listeners (tests, defaults).
    void AddListener(::Operation op) { calls.push_back(Call{nullptr, {}, {}, {}, std::move(op), {}, false}); }

    std::vector<Call> calls;
};
