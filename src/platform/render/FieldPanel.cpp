/*
 * Shows fields as ImGui widgets, with one method for each kind of field. Plain values are edited
 * in place through the reference passed in, while references to objects, components, assets and
 * templates appear as text only. Records and lists describe their contents into a nested panel, so
 * they can hold one another to any depth. The calls need a current ImGui context with a window
 * begun.
 */
#include "platform/render/FieldPanel.h"

#include "platform/AuthoredEvent.h"
#include "platform/Component.h"
#include "platform/DataAsset.h"
#include "platform/SceneObject.h"
#include "platform/content/ObjectTemplate.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_stdlib.h>

namespace {
// Greys out and locks the widgets of computed properties.
struct Lock {
    // Remembered so that the destructor ends exactly what the constructor began; ImGui needs the
    // two calls paired.
    bool on;
    explicit Lock(FieldUse use) : on(use == FieldUse::ReadOnly) {
        if (on) ImGui::BeginDisabled();
    }
    ~Lock() {
        if (on) ImGui::EndDisabled();
    }
};
}  // namespace

const char* FieldPanel::Label(std::string_view name) {
    // An empty name stands for a list element: with element_ at 2 the label is "[2]". The returned
    // pointer is into label_, so it holds only until the next Label call on this panel.
    label_ = name.empty() ? fmt::format("[{}]", element_) : std::string(name);
    return label_.c_str();
}

void FieldPanel::Text(std::string_view name, const std::string& value) {
    ImGui::TextDisabled("%s", Label(name));
    ImGui::SameLine();
    // Printed unformatted, so a percent sign in a value is shown as it is.
    ImGui::TextUnformatted(value.c_str());
}

void FieldPanel::Value(std::string_view name, bool& v, FieldUse use) {
    // Must be a named local: a temporary would unlock again before the widget is drawn.
    Lock lock(use);
    ImGui::Checkbox(Label(name), &v);
}
void FieldPanel::Value(std::string_view name, int& v, FieldUse use) {
    Lock lock(use);
    ImGui::DragInt(Label(name), &v);
}
void FieldPanel::Value(std::string_view name, float& v, FieldUse use) {
    Lock lock(use);
    ImGui::DragFloat(Label(name), &v, 0.01f);
}
void FieldPanel::Value(std::string_view name, std::string& v, FieldUse use) {
    Lock lock(use);
    ImGui::InputText(Label(name), &v);
}
void FieldPanel::Value(std::string_view name, Vec2& v, FieldUse use) {
    Lock lock(use);
    ImGui::DragFloat2(Label(name), &v.x, 0.01f);
}
void FieldPanel::Value(std::string_view name, Vec3& v, FieldUse use) {
    Lock lock(use);
    ImGui::DragFloat3(Label(name), &v.x, 0.01f);
}
void FieldPanel::Value(std::string_view name, Color& v, FieldUse use) {
    Lock lock(use);
    // Reads and writes four floats starting at r, so r, g, b and a must lie side by side in Color.
    ImGui::ColorEdit4(Label(name), &v.r, ImGuiColorEditFlags_AlphaBar);
}
void FieldPanel::Value(std::string_view name, LayerMask& v, FieldUse use) {
    Lock lock(use);
    // The mask is edited as eight hex digits: bits 0 and 8 set show as 00000101.
    ImGui::InputScalar(Label(name), ImGuiDataType_U32, &v.value, nullptr, nullptr, "%08X",
                       ImGuiInputTextFlags_CharsHexadecimal);
}
void FieldPanel::Enum(std::string_view name, int& v, std::span<const std::string_view> names, FieldUse use) {
    Lock lock(use);
    // A value outside the names shows as "?" and is left as it is until an entry is picked.
    const std::string current = v >= 0 && v < static_cast<int>(names.size()) ? std::string(names[v]) : "?";
    if (ImGui::BeginCombo(Label(name), current.c_str())) {
        for (int i = 0; i < static_cast<int>(names.size()); ++i) {
            const std::string item(names[i]);
            // The stored value is the index into names, so their order must match the enum's
            // numbers.
            if (ImGui::Selectable(item.c_str(), i == v)) v = i;
        }
        ImGui::EndCombo();
    }
}
void FieldPanel::ObjectRef(std::string_view name, SceneObject*& v, FieldUse) {
    Text(name, v ? v->Path() : "none");
}
void FieldPanel::TransformRef(std::string_view name, Transform*& v, FieldUse) {
    Text(name, v ? v->gameObject().Path() : "none");
}
void FieldPanel::ComponentRef(std::string_view name, const ComponentSlot& slot, FieldUse) {
    const Component* c = slot.get();
    // An empty slot still names the type it expects.
    Text(name, c ? fmt::format("{} on {}", c->TypeName(), c->gameObject().Path())
                 : fmt::format("none ({})", slot.typeName));
}
void FieldPanel::AssetRef(std::string_view name, const AssetSlot& slot, FieldUse) {
    const DataAsset* a = slot.get();
    Text(name, a ? fmt::format("{} ({})", a->name, a->TypeName()) : fmt::format("none ({})", slot.typeName));
}
void FieldPanel::TemplateRef(std::string_view name, const ObjectTemplate*& v, FieldUse) {
    Text(name, v ? v->name() : "none");
}
void FieldPanel::Event(std::string_view name, AuthoredEvent& v) {
    if (ImGui::TreeNode(Label(name), "%s (%zu calls)", label_.c_str(), v.calls.size())) {
        // The dot appears only with a component name: a call with neither target nor component
        // reads "(code) Open" for an operation Open.
        for (const AuthoredEvent::Call& c : v.calls)
            ImGui::BulletText("%s %s%s%s", c.target ? c.target->Path().c_str() : "(code)",
                              c.component.c_str(), c.component.empty() ? "" : ".", c.operation.c_str());
        // Runs the calls at once, in the middle of drawing the overlay's frame.
        if (ImGui::SmallButton("Invoke")) v.Invoke();
        ImGui::TreePop();
    }
}
void FieldPanel::Record(std::string_view name, const std::function<void(Fields&)>& describe, FieldUse) {
    if (ImGui::TreeNode(Label(name))) {
        // A panel of its own keeps the inner fields from overwriting this panel's label_ and
        // element_.
        FieldPanel inner;
        Fields f(inner);
        describe(f);
        ImGui::TreePop();
    }
}
void FieldPanel::List(std::string_view name, const ListAccess& list, FieldUse) {
    const std::size_t n = list.size();
    if (ImGui::TreeNode(Label(name), "%s (%zu)", label_.c_str(), n)) {
        FieldPanel inner;
        Fields f(inner);
        for (std::size_t i = 0; i < n; ++i) {
            // The elements often repeat the same field names; the index keeps their widget ids
            // apart.
            ImGui::PushID(static_cast<int>(i));
            // Set before the element describes itself, since Label reads it for an unnamed value.
            inner.element_ = static_cast<int>(i);
            list.element(f, i);
            ImGui::PopID();
        }
        ImGui::TreePop();
    }
}
void FieldPanel::Operation(std::string_view name, const ::Operation& call) {
    // The button has no way to enter an argument, so the operation gets a default-made one.
    if (ImGui::SmallButton(Label(name))) call(OperationArg{});
}
