#pragma once
// A shared, read-mostly record authored with the content (loaded once per process, shared by
// pointer, never reloaded by a scene change).
#include "platform/Fields.h"

#include <string>
#include <string_view>

class DataAsset {
public:
    virtual ~DataAsset() = default;
    virtual std::string_view TypeName() const = 0;
    virtual void Describe(Fields& /*f*/) {}
    std::string name;  // the asset's content name ("RiderData")
};

// Gives a data asset class its type name. Use inside the class: SUNDOWN_ASSET(AnimalData)
#define SUNDOWN_ASSET(Type)                                                  \
public:                                                                      \
    static constexpr std::string_view StaticTypeName() { return #Type; }     \
    std::string_view TypeName() const override { return StaticTypeName(); }
