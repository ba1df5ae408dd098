#pragma once
// A UI text label. The text may hold line breaks. Labels do not catch pointers unless asked, so a
// label on a button leaves the button as the object under the pointer.
#include "platform/Fields.h"
#include "platform/ui/Graphic.h"

#include <string>

enum class TextAlignment { Left, Center, Right };
template <>
struct EnumNames<TextAlignment> {
    static constexpr std::string_view names[] = {"Left", "Center", "Right"};
};

class Text : public Graphic {
    SUNDOWN_COMPONENT(Text)
public:
    Text() {
        color = Color::Hex(0x323232);
        raycastTarget = false;
    }

    std::string text;
    int fontSize = 24;                                // canvas units; the canvas's scale factor applies
    TextAlignment alignment = TextAlignment::Center;  // horizontally; lines are centred vertically
    bool bold = false;

    void Describe(Fields& f) override;
};
