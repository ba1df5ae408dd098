/*
 * Renders a described object as text lines: a fresh visitor is wrapped in Fields and passed to the
 * object's Describe, and each callback formats its value and hands it to Add, which puts the
 * current record prefix in front. Nested records run through the same visitor, so their lines land
 * in the same list. Read keeps no index; it repeats the whole dump for each lookup and picks the
 * line by its path.
 */
#pragma once
// Test helper: flattens what a type declares in Describe into "path=value" lines, in declaration
// order, the way the state dump sees it. Also reads one declared value by name, which is how tests
// look at a component's private run-time state.
#include "platform/AuthoredEvent.h"
#include "platform/Fields.h"

#include <fmt/format.h>

#include <string>
#include <vector>

class FieldDump : public FieldVisitor {
public:
    template <typename T>
    static std::vector<std::string> Of(T& describable) {
        FieldDump d;
        Fields f(d);
        describable.Describe(f);
        return d.lines;
    }
    // The value of one field ("motorData.WalkSpeedMax", "isStuck") as the dump prints it; empty
    // when the type declares no such field.
    template <typename T>
    static std::string Read(T& describable, const std::string& path) {
        // The equals sign is part of the match, so asking for "health" cannot hit a line that
        // starts "healthMax="; a nested field needs its full dotted path.
        for (const std::string& line : Of(describable))
            if (line.rfind(path + "=", 0) == 0) return line.substr(path.size() + 1);
        // A declared but empty string field comes back as two quote characters, so it stays
        // distinct from a missing one.
        return {};
    }

    std::vector<std::string> lines;

    void Value(std::string_view n, bool& v, FieldUse) override { Add(n, v ? "true" : "false"); }
    void Value(std::string_view n, int& v, FieldUse) override { Add(n, fmt::format("{}", v)); }
    void Value(std::string_view n, float& v, FieldUse) override { Add(n, fmt::format("{}", v)); }
    void Value(std::string_view n, std::string& v, FieldUse) override { Add(n, "\"" + v + "\""); }
    void Value(std::string_view n, Vec2& v, FieldUse) override { Add(n, fmt::format("({}, {})", v.x, v.y)); }
    void Value(std::string_view n, Vec3& v, FieldUse) override {
        Add(n, fmt::format("({}, {}, {})", v.x, v.y, v.z));
    }
    void Value(std::string_view n, Color& v, FieldUse) override {
        Add(n, fmt::format("({}, {}, {}, {})", v.r, v.g, v.b, v.a));
    }
    void Value(std::string_view n, LayerMask& v, FieldUse) override {
        Add(n, fmt::format("mask:{:#x}", v.value));
    }
    void Enum(std::string_view n, int& v, std::span<const std::string_view> names, FieldUse) override {
        // The value is the index into names, so it must lie between 0 and names.size() - 1.
        Add(n, std::string(names[static_cast<std::size_t>(v)]));
    }
    void ObjectRef(std::string_view n, SceneObject*& v, FieldUse) override { Add(n, v ? "object" : "none"); }
    void TransformRef(std::string_view n, Transform*& v, FieldUse) override {
        Add(n, v ? "transform" : "none");
    }
    void ComponentRef(std::string_view n, const ComponentSlot& s, FieldUse) override {
        Add(n, s.get() ? std::string(s.typeName) : "none");
    }
    void AssetRef(std::string_view n, const AssetSlot& s, FieldUse) override {
        Add(n, s.get() ? std::string(s.typeName) : "none");
    }
    void TemplateRef(std::string_view n, const ObjectTemplate*& v, FieldUse) override {
        Add(n, v ? "template" : "none");
    }
    void Event(std::string_view n, AuthoredEvent& v) override {
        Add(n, fmt::format("calls:{}", v.calls.size()));
    }
    // A record gives no line of its own. Inside "motorData" the prefix becomes "motorData.", so
    // WalkSpeedMax is listed as "motorData.WalkSpeedMax"; putting the saved prefix back keeps the
    // fields that follow out of the record.
    void Record(std::string_view n, const std::function<void(Fields&)>& describe, FieldUse) override {
        std::string saved = prefix_;
        prefix_ += std::string(n) + ".";
        Fields f(*this);
        describe(f);
        prefix_ = saved;
    }
    // Elements are not visited: a list of three prints as "list:3", and changing an element leaves
    // the line as it was.
    void List(std::string_view n, const ListAccess& list, FieldUse) override {
        Add(n, fmt::format("list:{}", list.size()));
    }

private:
    void Add(std::string_view n, std::string value) {
        lines.push_back(prefix_ + std::string(n) + "=" + value);
    }
    std::string prefix_;
};
