#pragma once
// Shows a component's declared fields (Describe) as ImGui widgets, for the developer overlay.
// Values are edited in place; computed properties are shown greyed out; references show the path
// of what they point at; published operations become buttons that call them.
#include "platform/Fields.h"

#include <string>

class FieldPanel : public FieldVisitor {
public:
    // Draws the widgets for everything `describable` declares.
    template <typename T>
    static void Show(T& describable) {
        FieldPanel v;
        Fields f(v);
        describable.Describe(f);
    }

    void Value(std::string_view name, bool& v, FieldUse use) override;
    void Value(std::string_view name, int& v, FieldUse use) override;
    void Value(std::string_view name, float& v, FieldUse use) override;
    void Value(std::string_view name, std::string& v, FieldUse use) override;
    void Value(std::string_view name, Vec2& v, FieldUse use) override;
    void Value(std::string_view name, Vec3& v, FieldUse use) override;
    void Value(std::string_view name, Color& v, FieldUse use) override;
    void Value(std::string_view name, LayerMask& v, FieldUse use) override;
    void Enum(std::string_view name, int& v, std::span<const std::string_view> names, FieldUse use) override;
    void ObjectRef(std::string_view name, SceneObject*& v, FieldUse use) override;
    void TransformRef(std::string_view name, Transform*& v, FieldUse use) override;
    void ComponentRef(std::string_view name, const ComponentSlot& slot, FieldUse use) override;
    void AssetRef(std::string_view name, const AssetSlot& slot, FieldUse use) override;
    void TemplateRef(std::string_view name, const ObjectTemplate*& v, FieldUse use) override;
    void Event(std::string_view name, AuthoredEvent& v) override;
    void Record(std::string_view name, const std::function<void(Fields&)>& describe, FieldUse use) override;
    void List(std::string_view name, const ListAccess& list, FieldUse use) override;
    void Operation(std::string_view name, const ::Operation& call) override;

private:
    // The widget label: the field's name, or "[i]" for list elements.
    const char* Label(std::string_view name);
    void Text(std::string_view name, const std::string& value);

    std::string label_;
    int element_ = -1;
};
