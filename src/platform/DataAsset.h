#pragma once
// A shared, read-mostly record authored with the content (loaded once per process, shared by
// pointer, never reloaded by a scene change).
#include "platform/Fields.h"

#include <functional>
#include <string>
#include <string_view>

class DataAsset {
public:
    // Reports a problem with one field of the asset (its name, and why).
    using ProblemReport = std::function<void(std::string_view field, std::string_view message)>;

    virtual ~DataAsset() = default;
    virtual std::string_view TypeName() const = 0;
    virtual void Describe(Fields& /*f*/) {}
    // Runs once every asset of the content has its fields: checks what single fields cannot tell
    // (names that must match, orders) and prepares the asset for use. Assets built in code call it
    // themselves.
    virtual void Loaded(const ProblemReport& /*problem*/) {}
    std::string name;  // the asset's content name ("RiderData")
};

// Gives a data asset class its type name. Use inside the class: SUNDOWN_ASSET(AnimalData)
#define SUNDOWN_ASSET(Type)                                              \
public:                                                                  \
    static constexpr std::string_view StaticTypeName() { return #Type; } \
    std::string_view TypeName() const override { return StaticTypeName(); }
