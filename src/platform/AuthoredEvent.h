#pragma once
// An event without arguments whose listeners are set with the content: a list of calls to named
// public operations of scene objects (SetActive, or an operation a component publishes in its
// Describe), each with at most one argument. The loader binds the calls; Invoke runs them in order.
#include "platform/Fields.h"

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
    };

    void Invoke() const {
        for (const Call& c : calls)
            if (c.bound) c.bound(c.argument);
    }
    bool Empty() const { return calls.empty(); }
    // For code-built listeners (tests, defaults).
    void AddListener(::Operation op) { calls.push_back(Call{nullptr, {}, {}, {}, std::move(op)}); }

    std::vector<Call> calls;
};
